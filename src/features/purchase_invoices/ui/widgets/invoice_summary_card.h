#pragma once

#include "core/theme/app_colors.h"
#include "shared/widgets/v_card.h"

class VText;

// The totals of the invoice about to be made from an order: the line count with the subtotal,
// the tax total (amber when there is tax, faint when none) and, under a divider, the grand total
// in the primary colour.
class InvoiceSummaryCard : public VCard
{
    Q_OBJECT

public:
    InvoiceSummaryCard(double subtotal, double taxTotal, double total, int itemCount, QWidget *parent = nullptr);

    VText *countText() const { return m_count; }
    VText *subtotalText() const { return m_subtotal; }
    VText *taxText() const { return m_tax; }
    VText *totalText() const { return m_total; }
    // Amber when the tax total is above 0.
    static QColor taxColor(double taxTotal, Brightness brightness);

private:
    VText *m_count;
    VText *m_subtotal;
    VText *m_tax;
    VText *m_total;
};
