/*
 * Turns a filter into one WHERE clause with its bound values, and counts or watches the rows it
 * matches. Each set scope is first resolved against its own table into a list of ids; build turns
 * these lists into IN terms on the row or on its lines, then appends the filter's own conditions.
 * Conditions collects terms and values side by side, and the placeholders are positional, so both
 * have to be appended in the same order. The watched count goes through build on every run, so ids
 * are looked up afresh.
 */
#include "shared/filters/scoped_query.h"

#include "core/db/database_error.h"
#include "core/db/table_info.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {
// One bound value holding a whole list: SQLite's cap on bound values never limits a scope.
const QString inJsonList = QStringLiteral(" IN (SELECT value FROM json_each(?))");

// "key IN (SELECT rowColumn FROM lines WHERE <term>)": a row matches when any of its lines does.
QString anyLine(const QString &key, const ScopedQuery::Lines &lines, const QString &term)
{
    // The arg call with three strings fills all places in one pass, so a "%1" inside term would
    // not be replaced a second time.
    return key + QStringLiteral(" IN (SELECT %1 FROM %2 WHERE %3)").arg(lines.rowColumn, lines.table, term);
}
} // namespace

QString ScopedQuery::table(const TableInfo &info)
{
    return info.sqlName();
}

QString ScopedQuery::column(const TableInfo &info, const char *name)
{
    const QString column = QString::fromLatin1(name);
    if (!info.column(column))
        throw DatabaseException(u"no column "_qs + column + u" in "_qs + info.sqlName());
    return column;
}

void ScopedQuery::Conditions::add(const QString &term, SqlValue value)
{
    // term has to hold exactly one "?"; a term without a value belongs in the other overload, or
    // every later value would be bound one place off.
    terms << term;
    args.push_back(std::move(value));
}

void ScopedQuery::Conditions::addIn(const QString &column, const QStringList &values)
{
    // An empty list would match no row, so resolve and build check for emptiness before they call
    // this.
    add(column + inJsonList, jsonTextArray(values));
}

void ScopedQuery::Conditions::addText(const QString &column, const TextFilter &filter)
{
    if (const std::optional<QString> pattern = filter.likePattern())
        add(QStringLiteral("lower(%1) %2 ?").arg(column, filter.likeOperator()), *pattern);
}

void ScopedQuery::Conditions::addText(const TextColumns &over, const TextFilter &filter, const QString &rowKey)
{
    // likePattern gives notContains the same "%q%" as contains, so the negation is written into
    // the SQL here. For contains, one matching column or line is enough (OR); for notContains
    // every part must hold (AND), so a single hit rules the row out.
    const std::optional<QString> pattern = filter.likePattern();
    if (!pattern)
        return;
    const bool none = filter.mode() == TextMatchMode::notContains;
    QStringList parts;
    for (const QString &column : over.columns) {
        // The NULL tests keep each part true or false: a NULL column counts as no hit, which fails
        // contains but satisfies notContains.
        parts << (none ? QStringLiteral("(%1 IS NULL OR NOT lower(%1) LIKE ?)")
                       : QStringLiteral("(%1 IS NOT NULL AND lower(%1) LIKE ?)"))
                     .arg(column);
        args.push_back(*pattern);
    }
    if (over.lines) {
        const QString line = anyLine(rowKey, *over.lines, QStringLiteral("lower(%1) LIKE ?").arg(over.lineColumn));
        parts << (none ? QStringLiteral("NOT ") + line : line);
        // Bound last because the line part is the last "?" of the term.
        args.push_back(*pattern);
    }
    terms << u'(' + parts.join(none ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + u')';
}

QString ScopedQuery::Conditions::where() const
{
    // "1" is true for every row, so callers can put the result after WHERE without testing for an
    // empty set of terms.
    return terms.isEmpty() ? QStringLiteral("1") : terms.join(QStringLiteral(" AND "));
}

bool ScopedQuery::Scope::isSet() const
{
    return !ids.isEmpty() || isNarrowed();
}

bool ScopedQuery::Scope::isNarrowed() const
{
    // Lists that are all empty do not narrow: with lists {{}, {}} and nothing else set this is
    // false.
    return name.isActive() || !conditions.terms.isEmpty() ||
           std::any_of(lists.begin(), lists.end(), [](const QStringList &list) { return !list.isEmpty(); });
}

QStringList ScopedQuery::tablesRead(const Filter &filter) const
{
    QStringList tables{m_declaration.table};
    tables << m_declaration.alsoRead;
    // Scopes pair with their declarations by index. A filter with fewer scopes leaves the rest
    // unset, and surplus ones are ignored.
    for (std::size_t i = 0; i < m_declaration.scopes.size() && i < filter.scopes.size(); ++i) {
        if (filter.scopes[i].isSet())
            tables << m_declaration.scopes[i].table;
    }
    return tables;
}

// The rows of the scope's table the scope picks: the picked ones, narrowed by the name and the
// lists when any is set. Inactive or removed rows count like any other.
QStringList ScopedQuery::resolve(SqlConnection &c, const ScopeTable &table, const Scope &scope) const
{
    // Picked ids alone are returned as given: the scope's table is not read and fixedTerms are not
    // applied.
    if (!scope.isNarrowed())
        return scope.ids;
    Conditions where;
    for (const QString &term : table.fixedTerms)
        where.add(term);
    where.addText(table.nameColumn, scope.name);
    for (std::size_t i = 0; i < scope.lists.size() && i < std::size_t(table.listColumns.size()); ++i) {
        if (!scope.lists[i].isEmpty())
            where.addIn(table.listColumns[qsizetype(i)], scope.lists[i]);
    }
    where.terms << scope.conditions.terms;
    where.args.insert(where.args.end(), scope.conditions.args.begin(), scope.conditions.args.end());
    // Picked ids and the other conditions intersect: ids a and b with a name that fits b and c
    // leave only b.
    if (!scope.ids.isEmpty())
        where.addIn(QStringLiteral("id"), scope.ids);
    QStringList ids;
    c.forEachRow(QStringLiteral("SELECT id FROM %1 WHERE %2").arg(table.table, where.where()), where.args,
                 [&ids](const SqlRow &row) { ids << row.text(u"id"); });
    return ids;
}

ScopedQuery::Select ScopedQuery::build(SqlConnection &c, const Filter &filter) const
{
    Select select;
    select.orderBy = filter.orderBy;
    Conditions where;
    // The scopes first: one that picks no one matches no row, whatever else is set.
    for (std::size_t i = 0; i < m_declaration.scopes.size() && i < filter.scopes.size(); ++i) {
        const Scope &scope = filter.scopes[i];
        if (!scope.isSet())
            continue;
        const ScopeTable &table = m_declaration.scopes[i];
        const QStringList picked = resolve(c, table, scope);
        // A set scope that finds no one must not be treated like an unset one, which is skipped
        // above. Returning here also saves resolving the remaining scopes.
        if (picked.isEmpty()) {
            select.nothing = true;
            select.where = QStringLiteral("0");
            return select;
        }
        if (table.lines)
            where.add(anyLine(m_declaration.key, *table.lines, table.lineColumn + inJsonList), jsonTextArray(picked));
        else
            where.addIn(table.rowColumn, picked);
    }
    where.terms << filter.conditions.terms;
    where.args.insert(where.args.end(), filter.conditions.args.begin(), filter.conditions.args.end());
    select.where = where.where();
    select.args = std::move(where.args);
    return select;
}

int ScopedQuery::count(SqlConnection &c, const Filter &filter) const
{
    const Select select = build(c, filter);
    if (select.nothing)
        return 0;
    const auto row = c.selectFirst(
        QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE %2").arg(m_declaration.table, select.where), select.args);
    return row ? int(row->integer(u"n")) : 0;
}

std::unique_ptr<QueryWatch> ScopedQuery::watchMatchCount(AppDatabase &db, Filter filter,
                                                         std::function<void(int)> onCount, Failure onError) const
{
    // Has to come before the filter is moved into the query below. That query also holds a copy of
    // this ScopedQuery, so the watch does not need the original to stay alive.
    const QStringList tables = tablesRead(filter);
    return db.watch<int>(
        tables, [query = *this, filter = std::move(filter)](SqlConnection &c) { return query.count(c, filter); },
        [onCount = std::move(onCount)](const int &n) { onCount(n); }, std::move(onError));
}
