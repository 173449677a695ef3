/*
 * Turns filter values into the short texts of summaries and chips, without keeping any state. The
 * section summaries fall back to All when nothing is set; otherwise they collect parts and join
 * them, or pick a fixed word. Dates pass through local calendar days before they are compared or
 * written, and amounts pass through a number writer the caller may replace.
 */
#include "shared/filters/ui/filter_labels.h"

#include "shared/filters/text_match_mode.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

namespace {
// Both texts must end in a zero character, since fromUtf16 gets no length and reads up to it; u""
// literals do.
QString filterWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

const QString FilterLabels::separator = QStringLiteral(" · ");

QString FilterLabels::all(bool rtl)
{
    return filterWord(rtl, u"All", u"الكل");
}

QString FilterLabels::custom(bool rtl)
{
    return filterWord(rtl, u"Custom", u"مخصّص");
}

QString FilterLabels::condition(const TextFilter &filter, bool rtl)
{
    // Does not ask whether the filter is active, so an unset one would come out as a mode word
    // with empty quotes. The callers here test isActive first.
    return textMatchModeLabel(filter.mode(), rtl) + QStringLiteral(" '") + filter.query().trimmed() + u'\'';
}

QString FilterLabels::text(const TextFilter &filter, bool rtl)
{
    return filter.isActive() ? condition(filter, rtl) : all(rtl);
}

QString FilterLabels::dateSummary(const DateRange &range, bool rtl, const DateTime &now)
{
    if (!range.isActive())
        return all(rtl);
    // From here on both ends are set, which the dereferences below rely on.
    if (!range.start() || !range.end())
        return custom(rtl);
    // Compares days instead of instants: fromMSecsSinceEpoch gives local time, so two moments on
    // either side of local midnight are different days even if they are a minute apart.
    const auto localDate = [](const DateTime &instant) {
        return QDateTime::fromMSecsSinceEpoch(instant.toMSecs()).date();
    };
    const QDate today = localDate(now);
    const QDate start = localDate(*range.start());
    // Only the start decides Today: a range from today into next week still reads Today.
    if (start == today)
        return filterWord(rtl, u"Today", u"اليوم");
    const QDate first(today.year(), today.month(), 1);
    // Stepping to the next month and one day back gives the right length for each month: 1
    // February 2024 goes to 1 March, then to 29 February.
    const QDate last = first.addMonths(1).addDays(-1);
    // Reached only when the range does not start today, so on 1 March the range 03/01 to 03/31 has
    // already been answered as Today; from 2 March on it reads This month.
    if (start == first && localDate(*range.end()) == last)
        return filterWord(rtl, u"This month", u"هذا الشهر");
    return monthDay(*range.start()) + QStringLiteral(" — ") + monthDay(*range.end());
}

QString FilterLabels::picked(const QStringList &ids, const TextFilter &name, bool rtl)
{
    QStringList parts;
    if (!ids.isEmpty())
        parts << QString::number(ids.size()) + filterWord(rtl, u" picked", u" مختار");
    if (name.isActive())
        parts << condition(name, rtl);
    return parts.isEmpty() ? all(rtl) : parts.join(separator);
}

QString FilterLabels::products(const QStringList &productIds, const TextFilter &productName,
                               const QStringList &categoryIds, const QStringList &brandIds, const QStringList &unitIds,
                               bool rtl)
{
    QStringList parts;
    if (!productIds.isEmpty())
        parts << QString::number(productIds.size()) + filterWord(rtl, u" picked", u" مختار");
    if (productName.isActive())
        parts << condition(productName, rtl);
    if (!categoryIds.isEmpty())
        parts << (rtl ? QString::number(categoryIds.size()) + QStringLiteral(" تصنيف") : QStringLiteral("cat"));
    if (!brandIds.isEmpty())
        parts << filterWord(rtl, u"brand", u"علامة");
    if (!unitIds.isEmpty())
        parts << filterWord(rtl, u"unit", u"وحدة");
    return summaryOf(parts, rtl);
}

QString FilterLabels::summaryOf(const QStringList &parts, bool rtl)
{
    if (parts.isEmpty())
        return all(rtl);
    if (parts.size() <= 3)
        return parts.join(separator);
    // Five parts a to e become "a · b · +3". The number is at least 2, because three parts are
    // still written out in full.
    return parts.mid(0, 2).join(separator) + QStringLiteral(" · +") + QString::number(parts.size() - 2);
}

QString FilterLabels::sync(TernaryFlag flag, bool rtl)
{
    switch (flag) {
    case TernaryFlag::yes:
        return filterWord(rtl, u"Synced", u"متزامن");
    case TernaryFlag::no:
        return filterWord(rtl, u"Pending", u"قيد الانتظار");
    case TernaryFlag::any:
        break;
    }
    return all(rtl);
}

QString FilterLabels::monthDay(const DateTime &instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecs()).date().toString(QStringLiteral("MM/dd"));
}

QString FilterLabels::rangeArrow(bool rtl)
{
    // Right to left the start stands on the right: the arrow points from it to the end.
    return rtl ? QStringLiteral(" ← ") : QStringLiteral(" → ");
}

QString FilterLabels::dateChip(const DateRange &range, bool rtl)
{
    // A range with neither end also falls through to Custom, so a caller that wants no chip for an
    // unset range has to test that itself.
    if (range.start() && range.end())
        return monthDay(*range.start()) + rangeArrow(rtl) + monthDay(*range.end());
    return custom(rtl);
}

QString FilterLabels::whole(double value)
{
    const double rounded = std::round(value);
    // std::round(-0.4) is -0.0, which equals 0 but would be written "-0"; the comparison swaps in
    // a plain 0.0. Halves go away from zero, so 2.5 is 3, and format 'f' keeps large numbers out
    // of exponent form.
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString FilterLabels::amount(const AmountRange &range, const QString &dash, const NumberText &number)
{
    // Both bounds are tested first; otherwise a closed range such as 10 to 90 would be written as
    // "≥ 10" and lose its upper end.
    if (range.min() && range.max())
        return number(*range.min()) + dash + number(*range.max());
    if (range.min())
        return QStringLiteral("≥ ") + number(*range.min());
    if (range.max())
        return QStringLiteral("≤ ") + number(*range.max());
    return {};
}

QString FilterLabels::amountSummary(const AmountRange &range, bool rtl, const NumberText &number)
{
    return range.isActive() ? amount(range, QStringLiteral(" — "), number) : all(rtl);
}

QString FilterLabels::amountChip(const AmountRange &range)
{
    return amount(range, QStringLiteral(" – "));
}
