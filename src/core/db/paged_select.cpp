/*
 * Builds the ORDER BY terms and page limits of a paged select.
 */
#include "core/db/paged_select.h"

#include <stdexcept>

QString PagedSelect::ordering() const
{
    if (key.isEmpty())
        throw std::logic_error("a paged list needs a unique last key");
    if (orderBy.isEmpty())
        return key;
    if (orderBy == key || orderBy.endsWith(QStringLiteral(", ") + key))
        return orderBy;
    return orderBy + QStringLiteral(", ") + key;
}

QString PagedSelect::pageClause(int page, int pageSize) const
{
    // Page 2 of 100 rows gives LIMIT 100 OFFSET 200; qint64 keeps the product from overflowing
    // int.
    return ordering() + QStringLiteral(" LIMIT %1 OFFSET %2").arg(pageSize).arg(qint64(page) * pageSize);
}
