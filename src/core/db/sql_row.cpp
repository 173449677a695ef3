/*
 * Turns SQLite values into text and numbers, and finds a row's values by column name. Rows of one
 * result share a single set of column names: a name is looked up there to get an index, and the
 * index then picks the value out of the row. A missing name becomes index -1 and ends as a NULL
 * value, so the typed readers give an empty text or 0 for it instead of failing.
 */
#include "core/db/sql_row.h"

#include "core/db/table_info.h"

#include <cmath>

QString sqlValueText(const SqlValue &v)
{
    struct Visitor
    {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 i) const { return QString::number(i); }
        QString operator()(double d) const
        {
            // SQLite writes a whole real with ".0", as in 3.0.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
                return QString::number(d, 'f', 1);
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 gives "0.3".
            // Infinities and NaN also end up here.
            return QString::number(d, 'g', 15);
        }
        QString operator()(const QString &s) const { return s; }
        QString operator()(const QByteArray &b) const { return QString::fromUtf8(b); }
    };
    return std::visit(Visitor{}, v);
}

SqlColumns::SqlColumns(QStringList names) : m_names(std::move(names))
{
    for (int i = 0; i < m_names.size(); ++i)
        m_index.insert(m_names.at(i), i); // a later duplicate name wins, as in a map of the row
}

int SqlColumns::indexOf(QStringView name) const
{
    const auto it = m_index.constFind(name.toString());
    return it == m_index.cend() ? -1 : it.value();
}

const std::vector<int> &SqlColumns::indicesFor(const TableInfo &table, QStringView prefix) const
{
    // The key is the table's address plus the prefix. A call with another pair refills the same
    // vector, so a reference returned earlier then shows the new indices.
    if (m_cachedTable == &table && m_cachedPrefix == prefix)
        return m_cachedIndices;
    m_cachedIndices.clear();
    for (const ColumnInfo &c : table.columns()) {
        const QString name = prefix.isEmpty() ? QString::fromLatin1(c.sqlName)
                                              : prefix.toString() + u'.' + QLatin1String(c.sqlName);
        m_cachedIndices.push_back(indexOf(name));
    }
    m_cachedTable = &table;
    m_cachedPrefix = prefix.toString();
    return m_cachedIndices;
}

namespace {
const SqlValue &nullValue()
{
    // Static, because callers receive a reference that must outlive the call.
    static const SqlValue v;
    return v;
}
} // namespace

const SqlValue &SqlRow::value(QStringView name) const
{
    if (!m_columns)
        return nullValue();
    return at(m_columns->indexOf(name));
}

const SqlValue &SqlRow::at(int index) const
{
    // Also catches the -1 that indexOf gives for an unknown name.
    if (index < 0 || index >= int(m_values.size()))
        return nullValue();
    return m_values[size_t(index)];
}

qint64 SqlRow::integer(QStringView name) const
{
    const SqlValue &v = value(name);
    if (auto i = std::get_if<qint64>(&v))
        return *i;
    // Drops the fraction, so 2.9 gives 2 and -2.9 gives -2.
    if (auto d = std::get_if<double>(&v))
        return qint64(*d);
    // Text that is not wholly an integer gives 0, "3.5" included.
    if (auto s = std::get_if<QString>(&v))
        return s->toLongLong();
    return 0;
}

double SqlRow::real(QStringView name) const
{
    const SqlValue &v = value(name);
    if (auto i = std::get_if<qint64>(&v))
        return double(*i);
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (auto s = std::get_if<QString>(&v))
        return s->toDouble();
    return 0;
}

QString SqlRow::text(QStringView name) const { return sqlValueText(value(name)); }

SqlRow SqlRow::fromPairs(const std::vector<std::pair<QString, SqlValue>> &pairs)
{
    QStringList names;
    std::vector<SqlValue> values;
    for (const auto &[n, v] : pairs) {
        names << n;
        // A repeated name keeps both values in the row, but a lookup by name finds the later one.
        values.push_back(v);
    }
    return SqlRow(std::make_shared<SqlColumns>(names), std::move(values));
}
