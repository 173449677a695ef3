#pragma once

#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/db/sql_value.h"
#include "shared/filters/text_filter.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TableInfo;

// The select of a list's rows that a filter describes, built on the database worker. Conditions
// on the row itself go into SQL as the feature writes them; conditions through other tables
// (a party by name, products by name, category, brand or unit) are scopes, resolved on every run
// into a set of ids, so a watch never keeps a stale scope. Every id set is bound as one JSON
// array (column IN (SELECT value FROM json_each(?))), so no list is bounded by SQLite's limit on
// bound values. Every value is bound; every table and column name comes from the feature's
// declaration, checked against the table declarations when it is made.
class ScopedQuery
{
public:
    // The table of a declaration, as the table declarations name it.
    static QString table(const TableInfo &info);
    // A column of a declared table; throws DatabaseException when the table declares no such
    // column, so a mistyped name fails when the declaration is made, not in a query.
    static QString column(const TableInfo &info, const char *name);

    // The lines of a row (an order's items): a table whose rowColumn names the row's key.
    struct Lines
    {
        QString table;
        QString rowColumn;
    };

    // A condition over several columns of the row, and optionally one column of its lines.
    struct TextColumns
    {
        QStringList columns;
        std::optional<Lines> lines = {};
        QString lineColumn = {};
    };

    // A select's conditions, joined by AND, with their bound values in order.
    struct Conditions
    {
        QStringList terms;
        SqlArgs args;

        void add(const QString &term) { terms << term; }
        void add(const QString &term, SqlValue value);
        // column IN the values, bound as one JSON array.
        void addIn(const QString &column, const QStringList &values);
        // lower(column) LIKE (or NOT LIKE) the condition's pattern; nothing while it is not set.
        void addText(const QString &column, const TextFilter &filter);
        // Any of the columns (or any line) matching; for notContains none may match. A null
        // column matches neither way.
        void addText(const TextColumns &over, const TextFilter &filter, const QString &rowKey = QStringLiteral("id"));
        QString where() const;
    };

    // A table the rows are narrowed through: the rows whose rowColumn (or whose lines'
    // lineColumn) holds one of the ids the scope resolves to.
    struct ScopeTable
    {
        QString table;
        QString nameColumn;
        // Conditions of the feature's own (no values) that hold for every row a name or a list
        // picks, such as "is_customer = 1".
        QStringList fixedTerms = {};
        // The columns Scope::lists narrow, in that order.
        QStringList listColumns = {};
        // The column of the rows that names this table's row; or, with lines, the column of the
        // lines that does.
        QString rowColumn = {};
        std::optional<Lines> lines = {};
        QString lineColumn = {};
    };

    // What a filter sets of one scope: picked ids, a name condition, id lists (in the order of
    // the ScopeTable's listColumns) and conditions on the scope table's own columns (a price
    // range, a flag; the feature writes their terms with its declared column names and binds
    // their values). Unset, it narrows nothing.
    struct Scope
    {
        QStringList ids = {};
        TextFilter name = {};
        std::vector<QStringList> lists = {};
        Conditions conditions = {};

        bool isSet() const;
        // A name, a list or a condition set: the table is read, the picked ids alone are not.
        bool isNarrowed() const;
    };

    struct Declaration
    {
        QString table; // the rows'
        QString key = QStringLiteral("id");
        QStringList alsoRead = {}; // tables every run reads besides the rows' (their lines)
        std::vector<ScopeTable> scopes = {};
    };

    // What one run selects: a value per declared scope (in the declaration's order), the row
    // conditions and the ORDER BY terms.
    struct Filter
    {
        std::vector<Scope> scopes = {};
        Conditions conditions = {};
        QString orderBy = {};
    };

    // One resolved select: `where` (without "WHERE", "1" when nothing narrows) with its bound
    // values, and the ORDER BY terms. `nothing` is true when a scope came out empty: nothing can
    // match, and callers need not run the select.
    struct Select
    {
        QString where;
        SqlArgs args;
        QString orderBy;
        bool nothing = false;
    };

    explicit ScopedQuery(Declaration declaration) : m_declaration(std::move(declaration)) {}

    const Declaration &declaration() const { return m_declaration; }

    // The tables a watch must follow: the rows', those read always, and each set scope's.
    QStringList tablesRead(const Filter &filter) const;

    // On the worker: resolves the scopes and builds the select.
    Select build(SqlConnection &c, const Filter &filter) const;
    int count(SqlConnection &c, const Filter &filter) const;
    template <class Table> std::vector<typename Table::Row> run(SqlConnection &c, const Filter &filter) const
    {
        const Select select = build(c, filter);
        if (select.nothing)
            return {};
        return c.select<Table>(select.where, select.args, select.orderBy);
    }

    using Failure = std::function<void(const QString &)>;
    // The matching rows now and again after every announcement of a table it reads.
    template <class Table>
    std::unique_ptr<QueryWatch> watchMatching(AppDatabase &db, Filter filter,
                                              std::function<void(const std::vector<typename Table::Row> &)> onRows,
                                              Failure onError = {}) const
    {
        using Rows = std::vector<typename Table::Row>;
        const QStringList tables = tablesRead(filter);
        return db.watch<Rows>(
            tables,
            [query = *this, filter = std::move(filter)](SqlConnection &c) { return query.run<Table>(c, filter); },
            std::move(onRows), std::move(onError));
    }
    // How many rows match, now and after every announcement.
    std::unique_ptr<QueryWatch> watchMatchCount(AppDatabase &db, Filter filter, std::function<void(int)> onCount,
                                                Failure onError = {}) const;

private:
    QStringList resolve(SqlConnection &c, const ScopeTable &table, const Scope &scope) const;

    Declaration m_declaration;
};
