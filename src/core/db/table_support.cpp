/*
 * Checks a set of column values before a write and converts stored SQLite values to typed ones on
 * a read. The write check collects every failure it finds, so that one message can list them
 * together. The readers accept several storage types for one column, since SQLite may hold a value
 * of another type than declared, and most of them throw an error naming the column when no
 * conversion fits.
 */
#include "core/db/table_support.h"

#include <cmath>
#include <limits>

QString IntegrityFailure::reason() const
{
    return kind == NullInNotNull
               ? QStringLiteral("This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.")
               : QStringLiteral("This value was required, but isn't present");
}

std::vector<IntegrityFailure> checkIntegrity(const TableInfo &table, const ColumnMap &columns, bool inserting)
{
    std::vector<IntegrityFailure> failures;
    size_t next = 0; // the column map is in column order, so one pass pairs it with the columns
    for (const ColumnInfo &c : table.columns()) {
        const ColumnValue *entry = nullptr;
        // Columns are matched by address, and next moves only on a match. With columns id, name,
        // total and a map of name, total, id finds no entry and next stays 0, then name and total
        // match in turn. An entry out of order would block all those after it.
        if (next < columns.size() && columns[next].column == &c)
            entry = &columns[next++];
        if (entry) {
            // An entry with an SQL expression is let through, as its result is not known until
            // SQLite evaluates it.
            if (entry->expression.isEmpty() && isNull(entry->value) && !c.nullable)
                failures.push_back({QString::fromLatin1(c.fieldName), IntegrityFailure::NullInNotNull});
        } else if (inserting && c.requiredOnInsert) {
            // Only an insert needs every required column; an update leaves absent ones as they
            // are.
            failures.push_back({QString::fromLatin1(c.fieldName), IntegrityFailure::MissingRequired});
        }
    }
    return failures;
}

QString integrityMessage(const QString &companionText, const std::vector<IntegrityFailure> &failures)
{
    QString msg = QStringLiteral("Sorry, ") + companionText + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure &f : failures)
        msg += QStringLiteral("• ") + f.field + QStringLiteral(": ") + f.reason() + u'\n';
    return msg;
}

namespace table_detail {

void throwReadError(const ColumnInfo &column, const QString &why)
{
    // Both texts are filled in by one arg call, so a "%1" within the stored value is not taken for
    // a placeholder. The reason must read on from "the stored value".
    throw DatabaseException(QStringLiteral("Cannot read column \"%1\": the stored value %2.")
                                .arg(QLatin1String(column.sqlName), why));
}

qint64 readInteger(const SqlValue &v, const ColumnInfo &column)
{
    if (auto i = std::get_if<qint64>(&v))
        return *i;
    if (auto d = std::get_if<double>(&v)) {
        // Toward zero; beyond the 64-bit range the nearest end of it, as SQLite's CAST does.
        if (std::isnan(*d))
            return 0;
        // As a double this constant rounds up to 2^63, one past the largest qint64, so equality
        // must be caught too: converting it would be undefined.
        if (*d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (*d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(std::trunc(*d));
    }
    if (auto s = std::get_if<QString>(&v)) {
        bool ok = false;
        // The whole text must be an integer once trimmed: " 42 " gives 42, "4.5" throws.
        const qint64 i = s->trimmed().toLongLong(&ok);
        if (ok)
            return i;
        throwReadError(column, QStringLiteral("\"%1\" is not an integer").arg(*s));
    }
    if (isNull(v))
        return 0;
    throwReadError(column, QStringLiteral("is a blob, not an integer"));
}

// Unlike readInteger, this does not parse text: a text or a blob throws, and NULL reads as 0.
double readReal(const SqlValue &v, const ColumnInfo &column)
{
    if (auto i = std::get_if<qint64>(&v))
        return double(*i);
    if (auto d = std::get_if<double>(&v))
        return *d;
    if (isNull(v))
        return 0;
    throwReadError(column, QStringLiteral("is not a number"));
}

bool readBoolean(const SqlValue &v)
{
    if (auto i = std::get_if<qint64>(&v))
        return *i != 0;
    if (auto d = std::get_if<double>(&v))
        return *d != 0.0;
    if (auto s = std::get_if<QString>(&v)) {
        bool ok = false;
        const double n = s->trimmed().toDouble(&ok);
        // Text that is not a number counts as true, even "false"; "0" and "0.0" are false.
        return !ok || n != 0.0;
    }
    // What remains is NULL, which is false, or a blob, which is true.
    return !isNull(v);
}

DateTime readDateTime(const SqlValue &v, const ColumnInfo &column)
{
    // Largest count of seconds that still fits 64 bits when multiplied by a million:
    // 9223372036854. The ends of the range that readInteger returns for huge doubles lie beyond it
    // and so throw as well.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1'000'000;
    const qint64 seconds = readInteger(v, column);
    if (seconds > limit || seconds < -limit)
        throwReadError(column, QStringLiteral("%1 is out of the range of a date-time").arg(seconds));
    return DateTime::fromUnixSeconds(seconds);
}

} // namespace table_detail
