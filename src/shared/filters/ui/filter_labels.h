#pragma once

#include "core/db/date_time.h"
#include "shared/filters/amount_range.h"
#include "shared/filters/date_range.h"
#include "shared/filters/ternary_flag.h"
#include "shared/filters/text_filter.h"

#include <QString>
#include <QStringList>

#include <functional>

// The words every filter sheet and chip row writes alike for amounts and dates, Arabic in a
// right-to-left layout and English otherwise.
class FilterLabels
{
public:
    using NumberText = std::function<QString(double)>;

    // "الكل" / "All": the summary of a section that is not set.
    static QString all(bool rtl);
    // "مخصّص" / "Custom": a date range no preset covers.
    static QString custom(bool rtl);
    // " · ", between the parts of one summary.
    static const QString separator;

    // The mode word, " '", the trimmed query and "'": Contains 'abc'.
    static QString condition(const TextFilter &filter, bool rtl);
    // The condition, or All while it is not set.
    static QString text(const TextFilter &filter, bool rtl);
    // A date section's summary: All; Custom with one end; Today when the range starts today (its
    // end is not looked at); This month for the whole of the current month; else both ends as
    // month/day joined by " — ".
    static QString dateSummary(const DateRange &range, bool rtl, const DateTime &now);
    // A party's summary: "2 picked" and the name's condition, joined; All with neither.
    static QString picked(const QStringList &ids, const TextFilter &name, bool rtl);
    // A product group's summary: the picked count, the name's condition, then "cat" (in Arabic
    // the count and " تصنيف"), "brand" and "unit" for the lists set; four parts or more show
    // the first two and " · +" the number of the others; All with none.
    static QString products(const QStringList &productIds, const TextFilter &productName,
                            const QStringList &categoryIds, const QStringList &brandIds, const QStringList &unitIds,
                            bool rtl);
    // A section's parts: All with none, one to three joined by " · ", four or more as the first
    // two and " · +" the number of the others.
    static QString summaryOf(const QStringList &parts, bool rtl);
    // Synced, Pending or All.
    static QString sync(TernaryFlag flag, bool rtl);

    // Two-digit month, "/", two-digit day of the local date: 7 March is 03/07.
    static QString monthDay(const DateTime &instant);
    // The arrow between a range's two ends, pointing from the start to the end as the text is laid out.
    static QString rangeArrow(bool rtl);
    // "03/01 → 03/31" with both ends ("03/01 ← 03/31" right to left); "Custom" with one.
    static QString dateChip(const DateRange &range, bool rtl);

    // A whole number: 99.6 is 100, and nothing rounds to -0.
    static QString whole(double value);
    // "10<dash>90", "≥ 10" or "≤ 90", each bound written by `number`; empty without a bound.
    static QString amount(const AmountRange &range, const QString &dash, const NumberText &number = &whole);
    // "All" without a bound, else the bounds with an em dash.
    static QString amountSummary(const AmountRange &range, bool rtl, const NumberText &number = &whole);
    // The bounds with an en dash, as the active chips write them.
    static QString amountChip(const AmountRange &range);
};
