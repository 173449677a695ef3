#pragma once

#include "core/db/sql_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TableInfo;

// The column names of one result set, shared by all its rows.
class SqlColumns
{
public:
    explicit SqlColumns(QStringList names);
    const QStringList &names() const { return m_names; }
    int indexOf(QStringView name) const;
    // The result-set index of each column of a table, looked up as prefix.column when a prefix
    // is given; -1 where the result set lacks it. Remembers the last table asked for, since a
    // result set is almost always mapped to one table.
    const std::vector<int> &indicesFor(const TableInfo &table, QStringView prefix) const;

private:
    QStringList m_names;
    QHash<QString, int> m_index;
    mutable const TableInfo *m_cachedTable = nullptr;
    mutable QString m_cachedPrefix;
    mutable std::vector<int> m_cachedIndices;
};

// One row of a result: values by column name.
class SqlRow
{
public:
    SqlRow() = default;
    SqlRow(std::shared_ptr<const SqlColumns> columns, std::vector<SqlValue> values)
        : m_columns(std::move(columns)), m_values(std::move(values)) {}

    const SqlColumns &columns() const { return *m_columns; }
    const std::vector<SqlValue> &values() const { return m_values; }
    // NULL when the row has no such column.
    const SqlValue &value(QStringView name) const;
    const SqlValue &at(int index) const;
    bool contains(QStringView name) const { return m_columns && m_columns->indexOf(name) >= 0; }

    qint64 integer(QStringView name) const;
    double real(QStringView name) const;
    QString text(QStringView name) const;

    // A row built by hand, for tests and for code that already holds the values.
    static SqlRow fromPairs(const std::vector<std::pair<QString, SqlValue>> &pairs);

private:
    std::shared_ptr<const SqlColumns> m_columns;
    std::vector<SqlValue> m_values;
};

using SqlRows = std::vector<SqlRow>;
