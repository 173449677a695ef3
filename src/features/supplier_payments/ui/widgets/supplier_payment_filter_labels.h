#pragma once

#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/ternary_flag.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

// The words of the supplier payment list's filter sheet and chips, Arabic in a right-to-left
// layout and English otherwise; the summaries every list writes alike come from FilterLabels.
class SupplierPaymentFilterLabels
{
public:
    // "Cash", "Bank", "Check"; any other stored method as it stands.
    static QString method(const QString &method, bool rtl);
    // The methods' words in their order, joined by " · "; All for none.
    static QString methods(const QStringList &methods, bool rtl);
    // The chip colour of an offered method: green, blue, purple; none for another.
    static std::optional<QColor> methodColor(const QString &method);
    // The sheet's summary: All, "Linked", "Prepayment".
    static QString link(TernaryFlag flag, bool rtl);
    // The active chip's shorter words: "Linked" / "مرتبطة", "Prepayment" / "مقدّمة".
    static QString linkChip(TernaryFlag flag, bool rtl);
    // The active chip of the sync flag: "Synced" / "متزامن", "Pending" / "معلّق".
    static QString syncChip(TernaryFlag flag, bool rtl);
    // "Date", "Highest", "Lowest": the sheet's summary and the active chip.
    static QString sort(AmountSort sort, bool rtl);
    // The sort chips of the sheet: "Date", "Highest" / "الأعلى مبلغاً", "Lowest" / "الأدنى مبلغاً".
    static QString sortChoice(AmountSort sort, bool rtl);
    // All; Custom with one end; both ends as month/day joined by `dash`.
    static QString dateSummary(const DateRange &range, bool rtl, const QString &dash);
};
