/*
 * Builds the whole totals card in its constructor: each figure becomes formatted text in a label,
 * and the numbers themselves are not stored. The labels the accessors return are all children of
 * one content widget, which is filled row by row and given to the card at the end. Labels and
 * values pass through one row helper, so the three lines share the same layout.
 */
#include "features/purchase_invoices/ui/widgets/invoice_summary_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
const QColor summaryAmber(0xF5, 0x9E, 0x0B);

VText *summaryValue(const QString &text, const AppTextStyle &style, const QString &name, QWidget *parent)
{
    auto *value = new VText(text, style, parent);
    value->setObjectName(name);
    // Trailing means the right edge in a left-to-right layout and the left edge in a right-to-left
    // one, so the figures line up away from their labels in both.
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    return value;
}
} // namespace

// Only a tax above 0 turns amber; 0 and a negative total both take the theme's secondary text
// colour.
QColor InvoiceSummaryCard::taxColor(double taxTotal, Brightness brightness)
{
    return taxTotal > 0 ? summaryAmber : AppTheme::of(brightness).mode.text2;
}

InvoiceSummaryCard::InvoiceSummaryCard(double subtotal, double taxTotal, double total, int itemCount, QWidget *parent)
    : VCard(nullptr, parent)
{
    setObjectName(QStringLiteral("invoiceSummaryCard"));
    setTitle(ResponsiveContext::localized(parent, u"Invoice Summary"_qs, u"ملخص الفاتورة"_qs));
    setPadding(QMargins(16, 14, 16, 14));
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    const AppTextStyle body = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    // The stretch of 1 gives all spare width to the label, which pushes the value to the far edge.
    // The new layout has no parent until rows takes it over in addLayout.
    auto row = [&](VText *label, VText *value) {
        auto *line = new QHBoxLayout;
        line->addWidget(label, 1);
        line->addWidget(value);
        rows->addLayout(line);
    };
    const QString items = ResponsiveContext::localized(parent, u" items"_qs, u" منتجات"_qs);
    const QString subtotalWord = ResponsiveContext::localized(parent, u"Subtotal"_qs, u"المجموع الفرعي"_qs);
    // With 3 lines and English words this reads "3 items (Subtotal)".
    m_count = new VText(QString::number(itemCount) + items + u" ("_qs + subtotalWord + u')', body, content);
    m_count->setObjectName(QStringLiteral("invoiceSummaryCount"));
    m_subtotal =
        summaryValue(Formatters::amount(subtotal), body.withWeight(600), u"invoiceSummarySubtotal"_qs, content);
    row(m_count, m_subtotal);
    m_tax = summaryValue(Formatters::amount(taxTotal), body.withWeight(600), u"invoiceSummaryTax"_qs, content);
    // taxColor is asked once per brightness so that the label holds a colour for each theme.
    m_tax->setThemedColor(taxColor(taxTotal, Brightness::Light), taxColor(taxTotal, Brightness::Dark));
    row(new VText(ResponsiveContext::localized(parent, u"Tax Total"_qs, u"إجمالي الضريبة"_qs), body, content), m_tax);
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(parent).mode.border.name()));
    rows->addWidget(divider);
    m_total =
        summaryValue(Formatters::amount(total), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(700),
                     u"invoiceSummaryTotal"_qs, content);
    m_total->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                            AppTheme::of(Brightness::Dark).colorScheme.primary);
    row(new VText(ResponsiveContext::localized(parent, u"Grand Total"_qs, u"الإجمالي النهائي"_qs),
                  AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), content),
        m_total);
    // content was made without a parent, so this call is what attaches it and all its labels to
    // the card.
    setChild(content);
}
