/*
 * Shows three labelled figures of a refund in a card, the last one set apart by a rule and
 * stronger type. The constructor builds the rows once and keeps only their value labels;
 * setTotals() then rewrites those labels in place. No totals are stored, so the text getters read
 * back what the labels hold, already formatted.
 */
#include "features/orders/ui/widgets/refund_summary_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Adds a row of caption and value to the column and returns the value label, still empty, for the
// caller to fill later. The caption takes the spare width, so the values line up at the far edge.
VText *addRow(QVBoxLayout *column, QWidget *body, const QString &label, const char *name, bool emphasised)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const AppTypeMetrics &metrics = emphasised ? AppTypeScale::titleMedium : AppTypeScale::bodyMedium;
    row->addWidget(OrderDetailLooks::text(label, metrics, body, emphasised ? 700 : 0), 1);
    VText *value = OrderDetailLooks::text(QString(), metrics, body, emphasised ? 700 : 600);
    value->setObjectName(QString::fromLatin1(name));
    value->setLayoutDirection(Qt::LeftToRight);
    // The error colour of both the light and the dark theme is handed over, so the label is not
    // tied to the theme in use when it is built.
    if (emphasised)
        value->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.error,
                              AppTheme::of(Brightness::Dark).colorScheme.error);
    row->addWidget(value);
    column->addLayout(row);
    return value;
}
} // namespace

RefundSummaryCard::RefundSummaryCard(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("refundSummary"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_units = addRow(column, body, tr(u"Refund Items"_qs, u"عناصر الاسترجاع"_qs), "refundSummaryUnits", false);
    m_tax = addRow(column, body, tr(u"Tax"_qs, u"الضريبة"_qs), "refundSummaryTax", false);
    column->addWidget(OrderDetailLooks::rule(body));
    m_amount = addRow(column, body, tr(u"Refund Amount"_qs, u"مبلغ الاسترجاع"_qs), "refundSummaryAmount", true);

    auto *card = new VCard(body, this);
    card->setTitle(tr(u"Refund Summary"_qs, u"ملخص الاسترجاع"_qs));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // Default totals fill the labels, which addRow() left empty; all three must exist by now.
    setTotals({});
}

void RefundSummaryCard::setTotals(const RefundSelection::Totals &totals)
{
    m_units->setText(QString::number(totals.units));
    m_tax->setText(Formatters::amount(totals.tax));
    m_amount->setText(Formatters::amount(totals.amount));
}

QString RefundSummaryCard::unitsText() const
{
    return m_units->text();
}

QString RefundSummaryCard::taxText() const
{
    return m_tax->text();
}

QString RefundSummaryCard::amountText() const
{
    return m_amount->text();
}
