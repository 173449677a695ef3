#pragma once

#include "core/db/date_time.h"
#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/ternary_flag.h"
#include "shared/filters/text_filter.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class OrdersFilterState;

// The one-line summaries at the end of the filter sheet's section rows, Arabic in a right-to-left
// layout and English otherwise. Pure functions of the working copy: the sheet recomputes every
// summary on each edit without touching the database.
class OrdersFilterLabels
{
public:
    // "الكل" / "All": the summary of a section that is not set.
    static QString all(bool rtl);
    // The mode word, " '", the trimmed query and "'": Contains 'abc'.
    static QString condition(const TextFilter &filter, bool rtl);
    // Two-digit month, "/", two-digit day of the local date: 7 March is 03/07.
    static QString monthDay(const DateTime &instant);

    static QString text(const TextFilter &filter, bool rtl);
    static QString status(const std::optional<QString> &status, bool rtl);
    // The tint of the status row; none for no status or one the sheet does not offer.
    static std::optional<QColor> statusColor(const std::optional<QString> &status);
    static QString date(const DateRange &range, bool rtl, const DateTime &now);
    static QString customer(const QStringList &customerIds, const TextFilter &customerName, bool rtl);
    static QString product(const OrdersFilterState &state, bool rtl);
    static QString paymentMethods(const QStringList &methods, bool rtl);
    static QString sources(const QStringList &sources, bool rtl);
    static QString returnStatus(const std::optional<QString> &returnStatus, bool rtl);
    static QString amount(const AmountRange &range, bool rtl);
    static QString coupon(TernaryFlag flag, bool rtl);
    static QString sync(TernaryFlag flag, bool rtl);
    static QString sort(AmountSort sort, bool rtl);

    // The words of one payment method (the summaries and the active chips agree on them) and of
    // one source as the summaries write it; a value the shop does not know is shown as stored.
    static QString paymentMethod(const QString &method, bool rtl);
    static QString source(const QString &source, bool rtl);

    static const QString separator; // " · "
};
