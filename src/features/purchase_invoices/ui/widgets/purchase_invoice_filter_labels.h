#pragma once

#include "core/db/date_time.h"
#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"

#include <QColor>
#include <QString>

#include <optional>

class PurchaseInvoicesFilterState;

// The words of the purchase invoice filter that are its own, Arabic in a right-to-left layout
// and English otherwise; what every list writes alike comes from FilterLabels.
class PurchaseInvoiceFilterLabels
{
public:
    // The sheet's status chips and summary: "Draft", "Approved", "Partial", "Paid", "Overdue",
    // "Cancelled"; another status as stored; All for none.
    static QString status(const std::optional<QString> &status, bool rtl);
    // The active chip's words: as the sheet's, but "Partial" / "مدفوعة جزئياً".
    static QString chipStatus(const QString &status, bool rtl);
    // The sheet's dot and row tint of a status; none for none or one the sheet does not offer.
    static std::optional<QColor> statusColor(const std::optional<QString> &status);
    // The statuses the sheet offers, in order.
    static const QStringList &offeredStatuses();
    // The sort row's summary: "Newest", "Highest", "Lowest".
    static QString sort(AmountSort sort, bool rtl);
    // The sort chips' and the active chip's words: "Newest", "Highest" / "الأعلى مبلغاً",
    // "Lowest" / "الأدنى مبلغاً".
    static QString sortChoice(AmountSort sort, bool rtl);
    // The date chip: "Custom range" with one end, "Today" for a range of today, "This month" for
    // the whole of this month, else both ends as month/day joined by an arrow.
    static QString chipDate(const DateRange &range, bool rtl, const DateTime &now);
    // A range on a chip: "10 – 90", "≥ 10", "≤ 90", whole numbers.
    static QString chipRange(const AmountRange &range);
    // The invoice amount's summary, compact: 2500 as 2.5k, 999.5 as 999.50.
    static QString amount(const AmountRange &range, bool rtl);
    // The name a saved preset of this filter is offered under: its status as stored, then
    // period, supplier, product, amount and number for the parts set, joined by " · ".
    static QString presetName(const PurchaseInvoicesFilterState &state, bool rtl);
};
