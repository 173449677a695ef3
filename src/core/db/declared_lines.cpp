/*
 * Filters the declared references to id columns marked as lines whose target is table; with no
 * match the result is empty.
 */
#include "core/db/declared_lines.h"

#include "declared_tables.h"

std::vector<const TableReference *> declaredLinesOf(QStringView table)
{
    std::vector<const TableReference *> lines;
    for (const TableReference &r : declaredReferences())
        if (r.kind == TableReference::Kind::Id && r.lines && QLatin1String(r.target) == table)
            lines.push_back(&r);
    return lines;
}
