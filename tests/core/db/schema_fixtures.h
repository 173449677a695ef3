#pragma once

#include "core/db/sql_connection.h"
#include "table_rows.h"

#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

// Database files as older versions of the application left them, for the upgrade tests, and a
// reader of a file's schema to compare files by.
//
// The history is kept as data: the step at which each table was created, the step at which each
// column came to a table that already existed, and the raw-only tables and indexes with their
// steps. A file at version V holds the tables created at steps up to V, each with the columns it
// had then (its declared form less the columns that later steps add). The four tables that
// step 7 rebuilt are in their step-7 form from version 7 on, and below 7 in an older layout
// whose columns stand in another order.
namespace schema_fixtures {

struct TableStep
{
    QString table;
    int step; // 1: the table was in the first schema
};

struct ColumnStep
{
    QString table;
    QString column;
    int step;
    QString definition; // as the step's ALTER TABLE ... ADD COLUMN writes it
    bool declared;      // false: a raw-only column that no table class names
};

struct IndexStep
{
    QString name;
    int step;
    QString sql;
    bool onNewFile; // false: only an upgrade makes it
};

struct RawTable
{
    QString table;
    int step;
    QString sql;
};

// Declared tables with the step that created them, in the order of the steps.
const std::vector<TableStep> &tableSteps();
const std::vector<ColumnStep> &columnSteps();
const std::vector<IndexStep> &indexSteps();
// The tables that no table class declares.
const std::vector<RawTable> &rawTables();
// The indexes that an upgraded file has and a new one has not.
QStringList upgradeOnlyIndexes();

// Writes a file at the given version (1 to 45) with the tables, columns and indexes it had and
// no rows.
void buildAtVersion(const QString &path, int version);
// Creates one table as it was at the given version.
void createTableAtVersion(SqlConnection &conn, const QString &table, int version);
// Writes the schema a new file should have: the declared tables in their declared form, then the
// raw-only columns, tables and indexes.
void buildExpectedNewFile(const QString &path);

// Inserts a row, filling the required columns that the caller does not give with values of
// their type.
using TableRows::insertRow;

// One row in every table of the file, each column holding a value of its own (a flag column the
// opposite of its default): table -> column -> value.
using SeededRows = std::map<QString, std::map<QString, SqlValue>>;
SeededRows seedOneRowEach(SqlConnection &conn);

struct ColumnShape
{
    QString name;
    QString type;
    bool notNull = false;
    QString defaultSql; // empty: no default
    int pk = 0;
};

struct IndexShape
{
    QString table;
    bool unique = false;
    QStringList columns;
    QString where; // the partial index's condition, lower case without spaces or quotes
};

struct SchemaShape
{
    std::map<QString, std::vector<ColumnShape>> tables; // in column order
    std::map<QString, IndexShape> indexes;              // indexes the file names itself
};

SchemaShape readShape(SqlConnection &conn);
// True when two column defaults store the same value in a column of that type (the current
// time counts as one value however it is written).
bool sameDefault(SqlConnection &conn, const QString &type, const QString &a, const QString &b);

// The whole file as bytes, to show that an operation left it untouched.
QByteArray fileBytes(const QString &path);

} // namespace schema_fixtures
