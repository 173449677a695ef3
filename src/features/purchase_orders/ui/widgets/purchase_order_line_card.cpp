/*
 * Lays out one purchase line as a tappable card, with all the building done in the constructor.
 * The line is read once and not kept, so changed figures need a new card; the one later update
 * offered is setProductName, which replaces the id that first stands in for the name. Edit and
 * remove leave through the two callbacks, and the card itself changes no data. The widgets hang
 * under one content widget, which is handed to the base card when complete.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_line_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/units/data/unit_l10n.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The base card starts with a null child because the content is assembled in the body; setChild
// near the end supplies it.
PurchaseOrderLineCard::PurchaseOrderLineCard(const PurchaseOrderItemInput &line, std::function<void()> onEdit,
                                             std::function<void()> onRemove, QWidget *parent)
    : VCard(nullptr, parent)
{
    setObjectName(QStringLiteral("purchaseOrderLine"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(parent);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_name =
        new VText(line.productId, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), content);
    m_name->setObjectName(QStringLiteral("purchaseOrderLineName"));
    m_name->setMaxLines(1);
    m_name->setOverflow(Qt::ElideRight);
    names->addWidget(m_name);
    // Variant and unit are optional on the line, and a missing one adds no widget, so a plain
    // product shows its name alone with no empty row.
    if (line.variantName) {
        auto *variant = new VText(*line.variantName, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
        variant->setObjectName(QStringLiteral("purchaseOrderLineVariant"));
        variant->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
        names->addWidget(variant);
    }
    if (line.unitName) {
        auto *unit = new VText(tr(u"Unit"_qs, u"الوحدة"_qs) + u": "_qs +
                                   UnitL10n::localizedUnitName(*line.unitName, ResponsiveContext::isRtl(parent)),
                               AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
        unit->setObjectName(QStringLiteral("purchaseOrderLineUnit"));
        unit->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                             AppTheme::of(Brightness::Dark).colorScheme.primary);
        names->addWidget(unit);
    }
    // Stretch 1 gives the names all the spare width, so the two icon buttons stay at the end of
    // the row and a long name is elided instead of pushing them out.
    top->addLayout(names, 1);
    auto *edit = new VIconButton(VIcons::edit, tr(u"Edit"_qs, u"تعديل"_qs), VButtonVariant::ghost, content);
    edit->setObjectName(QStringLiteral("purchaseOrderLineEdit"));
    // Copied, not moved: the same callback is needed again for the tap on the whole card at the
    // end of the constructor.
    edit->setOnPressed(onEdit);
    top->addWidget(edit, 0, Qt::AlignTop);
    auto *remove = new VIconButton(VIcons::trash, QString(), VButtonVariant::ghost, content);
    remove->setObjectName(QStringLiteral("purchaseOrderLineRemove"));
    remove->setColor(theme.colorScheme.error);
    remove->setOnPressed(std::move(onRemove));
    top->addWidget(remove, 0, Qt::AlignTop);
    column->addLayout(top);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(16);
    // Adds one caption-over-value cell to the row. Capturing by reference is fine only because the
    // lambda runs inside this constructor; it must not be stored.
    auto stat = [&](const QString &label, const QString &value) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(0);
        auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}), content);
        caption->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
        cell->addWidget(caption);
        cell->addWidget(
            new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).withWeight(600), content));
        stats->addLayout(cell);
    };
    stat(tr(u"Quantity"_qs, u"الكمية"_qs), NumberText::write(line.quantity));
    stat(tr(u"Price"_qs, u"السعر"_qs), Formatters::amount(line.unitPrice));
    stat(tr(u"Tax"_qs, u"الضريبة"_qs), Formatters::amount(line.taxAmount));
    stat(tr(u"Discount"_qs, u"الخصم"_qs), Formatters::amount(line.discountAmount));
    // The trailing stretch takes the leftover width, so the four cells stay packed together
    // instead of spreading across the card.
    stats->addStretch(1);
    column->addLayout(stats);

    m_total = new VText(tr(u"Total"_qs, u"الإجمالي"_qs) + u": "_qs + Formatters::amount(line.lineTotal()),
                        AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), content);
    m_total->setObjectName(QStringLiteral("purchaseOrderLineTotal"));
    m_total->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                            AppTheme::of(Brightness::Dark).colorScheme.primary);
    m_total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    column->addWidget(m_total);

    setChild(content);
    setPadding(QMargins(14, 10, 10, 12));
    // Last use of onEdit, so it can be moved here; moving it any earlier would leave the edit
    // button with an empty callback.
    setOnTap(std::move(onEdit));
}

// Changes only the text of the existing widget, so the single-line limit and elision set in the
// constructor go on applying to the real name.
void PurchaseOrderLineCard::setProductName(const QString &name)
{
    m_name->setText(name);
}
