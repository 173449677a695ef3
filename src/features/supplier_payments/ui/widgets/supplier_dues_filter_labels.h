#pragma once

#include "features/supplier_payments/data/supplier_dues_filter_state.h"

#include <QColor>
#include <QString>

// The words and colours of the supplier dues list, its filter sheet and its chips, Arabic in a
// right-to-left layout and English otherwise.
class SupplierDuesFilterLabels
{
public:
    // The status of one balance: owes above 0.01, overpaid below -0.01, settled between.
    static BalanceStatus statusOf(double balance);
    // A card's pill: "Owes" / "مستحق", "Overpaid" / "مدفوع بزيادة", "Settled" / "مسدد".
    static QString cardStatus(BalanceStatus status, bool rtl);
    // Red, blue, green; none for any.
    static QColor statusColor(BalanceStatus status);
    // The sheet's summary: All, "Owes" / "مستحق", "Overpaid" / "زيادة سداد", "Settled" / "مسدّد".
    static QString balanceSummary(BalanceStatus status, bool rtl);
    // The sheet's chips and the active chip: "Owes" / "مستحق علينا", then as the summary.
    static QString balanceChoice(BalanceStatus status, bool rtl);
    // The sheet's summary: "Default" / "بدون ترتيب", "Highest" / "الأعلى مستحق", "Lowest" / "الأدنى مستحق".
    static QString sortSummary(AmountSort sort, bool rtl);
    // The sheet's chips: "Default" / "افتراضي", then as the summary; the active chip as the summary.
    static QString sortChoice(AmountSort sort, bool rtl);
};
