#pragma once

#include "core/db/date_time.h"
#include "shared/filters/amount_sort.h"

#include <QColor>
#include <QString>

#include <optional>

class PurchaseOrdersFilterState;

// The words of the purchase order filter that are its own, Arabic in a right-to-left layout and
// English otherwise; the summaries every list writes alike come from FilterLabels.
class PurchaseOrderFilterLabels
{
public:
    // "Draft", "Approved", "Received", "Cancelled"; another status as stored; All for none.
    static QString status(const std::optional<QString> &status, bool rtl);
    // The sheet's tint of a status; none for no status or one the sheet does not offer.
    static std::optional<QColor> statusColor(const std::optional<QString> &status);
    // The sheet's summary: "None", "To invoice", "Invoiced"; All for none.
    static QString invoiceStatus(const std::optional<QString> &status, bool rtl);
    // The chips' and the section's words: "No invoice", "To invoice", "Invoiced".
    static QString invoiceChoice(const QString &status, bool rtl);
    // Date, Highest, Lowest.
    static QString sort(AmountSort sort, bool rtl);
    // "Highest" / "الأعلى مبلغاً", "Lowest" / "الأدنى مبلغاً": the sort chips.
    static QString sortChoice(AmountSort sort, bool rtl);
    // The amount bounds, compact: 2500 as 2.5k, 99.5 as 99.50.
    static QString amount(const PurchaseOrdersFilterState &state, bool rtl);
    // The name a saved preset of this filter is offered under: its set parts joined by " · ".
    static QString presetName(const PurchaseOrdersFilterState &state, bool rtl);
};
