/*
 * Builds the card for an entered line once, in the constructor, from the line's values; nothing
 * here updates the texts later, so a changed line needs a new card. Language and text side are
 * taken from the parent at that moment. The two static helpers work out the total and the quantity
 * text without needing a card.
 */
#include "features/returns/ui/widgets/return_line_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ReturnLineCard::ReturnLineCard(const ReturnItemInput &line, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("returnLineCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new VText(line.productName, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600), content);
    m_name->setObjectName(QStringLiteral("returnLineName"));
    m_name->setMaxLines(2);
    m_name->setOverflow(Qt::ElideRight);
    texts->addWidget(m_name);
    m_quantity = new VText(quantityText(line), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    m_quantity->setObjectName(QStringLiteral("returnLineQuantity"));
    m_quantity->setThemedColor(AppColors::muted, AppColors::darkInk2);
    // "2.0 x 15.00" reads left to right in both languages, at the start of the card.
    m_quantity->setLayoutDirection(Qt::LeftToRight);
    // With the direction forced to left to right, a plain leading alignment would stay on the left
    // in Arabic too. The side is therefore chosen from the parent's direction, and AlignAbsolute
    // stops Qt from mirroring it.
    m_quantity->setAlignment(Qt::AlignAbsolute | (ResponsiveContext::isRtl(parent) ? Qt::AlignRight : Qt::AlignLeft) |
                             Qt::AlignVCenter);
    texts->addWidget(m_quantity);
    // The stretch lets the name and quantity take the spare width, which pushes the total and the
    // delete button to the end.
    row->addLayout(texts, 1);

    m_total = new VText(Formatters::amount(totalOf(line)),
                        AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), content);
    m_total->setObjectName(QStringLiteral("returnLineTotal"));
    row->addWidget(m_total, 0, Qt::AlignVCenter);

    m_delete = new VIconButton(VIcons::trash, ResponsiveContext::localized(parent, u"Delete"_qs, u"حذف"_qs),
                               VButtonVariant::ghost, content);
    m_delete->setObjectName(QStringLiteral("returnLineDelete"));
    m_delete->setColor(AppTheme::of(parent).colorScheme.error);
    // The button only runs the callback; the card neither removes itself nor touches the line, so
    // that is up to whoever supplied it.
    m_delete->setOnPressed(std::move(onDelete));
    row->addWidget(m_delete, 0, Qt::AlignVCenter);

    auto *card = new VCard(content, this);
    card->setPadding(QMargins(14, 10, 6, 10));
    outer->addWidget(card);
}

double ReturnLineCard::totalOf(const ReturnItemInput &line)
{
    // Tax and discount are amounts for the whole line, not rates or per-unit values: 2 at 15.00
    // with tax 3 and discount 1 gives 32. The result is not clamped, so a discount larger than the
    // rest makes it negative.
    return line.quantity * line.unitPrice + line.tax - line.discount;
}

QString ReturnLineCard::quantityText(const ReturnItemInput &line)
{
    return OrderText::plainReal(line.quantity) + u" x "_qs + Formatters::amount(line.unitPrice);
}
