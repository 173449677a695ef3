#pragma once

#include <QString>
#include <QStringList>

#include <span>

enum class ColumnKind { Text, Integer, Real, Boolean, DateTime };
enum class DefaultKind { None, Literal, CurrentTime };

// One declared column. Made once per table, from the table's declaration.
struct ColumnInfo
{
    const char *sqlName;
    const char *fieldName;
    const char *jsonKey;
    ColumnKind kind;
    bool nullable;
    DefaultKind defaultKind;
    const char *defaultSql; // the literal as the DDL writes it, for DefaultKind::Literal
    bool primaryKey;
    bool autoIncrement;
    bool requiredOnInsert; // NOT NULL, no default, not the autoincrement key

    QString sqlType() const;
    // The column's definition in CREATE TABLE, as "name" TYPE NOT NULL DEFAULT ... CHECK (...).
    QString definition() const;
};

// What every declared table knows of itself: names, columns in declaration order, key.
class TableInfo
{
public:
    TableInfo(const char *sqlName, const char *rowClass, const char *companionClass,
              std::span<const ColumnInfo> columns, bool hasInsertForm, bool textKey);

    const QString &sqlName() const { return m_sqlName; }
    const QString &rowClassName() const { return m_rowClass; }
    const QString &companionClassName() const { return m_companionClass; }
    std::span<const ColumnInfo> columns() const { return m_columns; }
    const ColumnInfo *column(QStringView sqlName) const;
    QStringList columnNames() const;
    bool hasInsertForm() const { return m_hasInsertForm; }
    // A text UUID key (and so a companion with rowid), or an integer the database assigns.
    bool hasTextKey() const { return m_textKey; }
    const ColumnInfo &primaryKey() const { return m_columns[0]; }

    // CREATE TABLE IF NOT EXISTS in the declared form.
    QString createTableSql() const;

private:
    QString m_sqlName, m_rowClass, m_companionClass;
    std::span<const ColumnInfo> m_columns;
    bool m_hasInsertForm, m_textKey;
};

// A column that names another record, as the table declarations give it (ref=, mentions).
struct TableReference
{
    enum class Kind {
        Id,           // the column holds prefix + the target's id
        ByEntityType, // the column holds the id of a record of the table typeColumn's entity type names
        Mention,      // a text (a queued payload, a path) that may carry any record's id
    };
    Kind kind;
    const char *table;
    const char *column;
    const char *target;     // for Id
    const char *prefix;     // for Id: "" or a marker such as "refund:" written before the id
    const char *typeColumn; // for ByEntityType
    bool lines;             // the row is a line of its target document
};

QString quoteIdentifier(const QString &name);
inline QString quoteIdentifier(const char *name)
{
    return quoteIdentifier(QString::fromLatin1(name));
}
// For a table or column name that no table declaration gives (one read from a file, a reply or
// a caller): quoted as quoteIdentifier does when it is a plain name (a letter or "_", then
// letters, digits and "_"); anything else throws DatabaseException "unsafe identifier: " + name.
QString checkedIdentifier(const QString &name);
