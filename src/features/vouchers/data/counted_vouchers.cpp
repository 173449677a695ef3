/*
 * Turns a list of voucher statuses into the text of an SQL condition. The constructor lets only
 * plain words through, which is what allows where() to put them between quotes without escaping.
 */
#include "features/vouchers/data/counted_vouchers.h"

#include <algorithm>
#include <stdexcept>

CountedVouchers CountedVouchers::statements()
{
    return CountedVouchers({u"approved"_qs, u"posted"_qs});
}

CountedVouchers CountedVouchers::reports()
{
    return CountedVouchers({u"approved"_qs});
}

CountedVouchers::CountedVouchers(QStringList statuses) : m_statuses(std::move(statuses))
{
    if (m_statuses.isEmpty())
        throw std::invalid_argument("counted vouchers need at least one status");
    for (const QString &status : m_statuses) {
        // The empty test is needed because std::all_of is true for an empty range.
        const bool word = !status.isEmpty() && std::all_of(status.cbegin(), status.cend(), [](QChar ch) {
            return (ch >= u'a' && ch <= u'z') || ch == u'_';
        });
        if (!word)
            throw std::invalid_argument("a counted status is not a plain word: " + status.toStdString());
    }
}

QString CountedVouchers::where(QStringView alias) const
{
    // The prefix goes before every column: "v" gives "v.status", an empty alias plain "status".
    const QString column = alias.isEmpty() ? QString() : alias.toString() + u'.';
    QStringList quoted;
    quoted.reserve(m_statuses.size());
    for (const QString &status : m_statuses)
        quoted << u'\'' + status + u'\'';
    // For reports() and the alias "v" the text begins: v.status IN ('approved') AND
    // v.reverse_of_id IS NULL.
    return column + u"status IN ("_qs + quoted.join(u", "_qs) + u") AND "_qs + column +
           u"reverse_of_id IS NULL AND "_qs + column + u"reversed_by_voucher_id IS NULL AND "_qs + column +
           u"reversed_at IS NULL"_qs;
}
