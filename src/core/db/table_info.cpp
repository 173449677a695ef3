/*
 * Builds the SQL text that declares a table and quotes the identifiers used in it. Each column
 * writes its own definition, and the table joins these in declaration order and adds a key clause
 * when the key is text. Names from outside the declarations go through a stricter check before
 * they are quoted.
 */
#include "core/db/table_info.h"

#include "core/db/database_error.h"

QString quoteIdentifier(const QString &name)
{
    QString out = name;
    // Inside a quoted identifier SQLite reads two quotes as one, so a"b becomes "a""b".
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString checkedIdentifier(const QString &name)
{
    // Plain ASCII ranges, so accented letters are refused. "_2" passes, while "2nd" fails on its
    // first character.
    const auto plain = [](QChar c, bool first) {
        return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (!first && c >= u'0' && c <= u'9');
    };
    bool ok = !name.isEmpty();
    for (qsizetype i = 0; ok && i < name.size(); ++i)
        ok = plain(name[i], i == 0);
    if (!ok)
        throw DatabaseException(u"unsafe identifier: "_qs + name);
    return quoteIdentifier(name);
}

QString ColumnInfo::sqlType() const
{
    switch (kind) {
    case ColumnKind::Text:
        return QStringLiteral("TEXT");
    case ColumnKind::Real:
        return QStringLiteral("REAL");
    // Integers, booleans and date-times share this type. SQLite also allows AUTOINCREMENT only on
    // a column declared INTEGER.
    default:
        return QStringLiteral("INTEGER");
    }
}

QString ColumnInfo::definition() const
{
    const QString name = quoteIdentifier(sqlName);
    QString def = name + u' ' + sqlType() + (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (defaultKind == DefaultKind::Literal)
        def += QStringLiteral(" DEFAULT ") + QString::fromUtf8(defaultSql);
    else if (defaultKind == DefaultKind::CurrentTime)
        def += QStringLiteral(" DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");
    if (autoIncrement)
        def += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    // A CHECK fails only when it is false, so a nullable boolean still accepts NULL. A required
    // one with the literal default 0 reads: "paid" INTEGER NOT NULL DEFAULT 0 CHECK ("paid" IN (0,
    // 1)).
    if (kind == ColumnKind::Boolean)
        def += QStringLiteral(" CHECK (") + name + QStringLiteral(" IN (0, 1))");
    return def;
}

// The columns are held as a span, not copied: the array must outlive this object. The first column
// has to be the key.
TableInfo::TableInfo(const char *sqlName, const char *rowClass, const char *companionClass,
                     std::span<const ColumnInfo> columns, bool hasInsertForm, bool textKey)
    : m_sqlName(QString::fromLatin1(sqlName)), m_rowClass(QString::fromLatin1(rowClass)),
      m_companionClass(QString::fromLatin1(companionClass)), m_columns(columns),
      m_hasInsertForm(hasInsertForm), m_textKey(textKey)
{
}

const ColumnInfo *TableInfo::column(QStringView sqlName) const
{
    // The result points into the declared array, so its address identifies the column.
    for (const ColumnInfo &c : m_columns)
        if (sqlName == QLatin1String(c.sqlName))
            return &c;
    return nullptr;
}

QStringList TableInfo::columnNames() const
{
    QStringList names;
    for (const ColumnInfo &c : m_columns)
        names << QString::fromLatin1(c.sqlName);
    return names;
}

QString TableInfo::createTableSql() const
{
    QStringList defs;
    for (const ColumnInfo &c : m_columns)
        defs << c.definition();
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(m_sqlName) + QStringLiteral(" (") +
                  defs.join(QStringLiteral(", "));
    // A column definition names the key only when it autoincrements, so a text key is declared
    // here. A table with both would have two primary keys, which SQLite rejects.
    if (m_textKey)
        sql += QStringLiteral(", PRIMARY KEY (") + quoteIdentifier(QLatin1String(primaryKey().sqlName)) + u')';
    return sql + u')';
}
