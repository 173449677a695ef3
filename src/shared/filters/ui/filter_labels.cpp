#include "shared/filters/ui/filter_labels.h"

#include <QDateTime>

#include <cmath>

namespace {
QString filterWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

QString FilterLabels::all(bool rtl)
{
    return filterWord(rtl, u"All", u"الكل");
}

QString FilterLabels::custom(bool rtl)
{
    return filterWord(rtl, u"Custom", u"مخصّص");
}

QString FilterLabels::monthDay(const DateTime &instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecs()).date().toString(QStringLiteral("MM/dd"));
}

QString FilterLabels::dateChip(const DateRange &range, bool rtl)
{
    if (range.start() && range.end())
        return monthDay(*range.start()) + QStringLiteral(" → ") + monthDay(*range.end());
    return custom(rtl);
}

QString FilterLabels::whole(double value)
{
    const double rounded = std::round(value);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString FilterLabels::amount(const AmountRange &range, const QString &dash, const NumberText &number)
{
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
