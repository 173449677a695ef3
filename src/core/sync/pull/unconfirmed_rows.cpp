/*
 * Builds two indexes from one select: value to ids for matching, and id back to its values for
 * removal. match only looks, so the caller must pass the id it uses to claimed before matching the
 * next record, or two records could get the same row.
 */
#include "core/sync/pull/unconfirmed_rows.h"

#include "core/db/app_database.h"

QCoro::Task<std::shared_ptr<UnconfirmedRows>> UnconfirmedRows::read(AppDatabase &db, QString table, QStringList columns)
{
    QCoro::Task<SqlRows> reading = db.rawSelect(u"SELECT id, "_qs + columns.join(u", ") + u" FROM "_qs + table +
                                                u" WHERE server_id IS NULL ORDER BY rowid"_qs);
    auto rows = std::make_shared<UnconfirmedRows>();
    for (const SqlRow &row : co_await reading) {
        const QString id = row.text(u"id");
        for (const QString &column : columns) {
            const SqlValue &value = row.value(column);
            // Blank values are not indexed, so a record with an empty code cannot claim a row.
            if (isNull(value) || sqlValueText(value).isEmpty())
                continue;
            rows->m_byColumn[column][sqlValueText(value)].append(id);
            rows->m_keysOf[id].append({column, sqlValueText(value)});
        }
    }
    co_return rows;
}

std::optional<QString> UnconfirmedRows::match(const QString &column, const QString &value) const
{
    const auto values = m_byColumn.constFind(column);
    if (values == m_byColumn.constEnd())
        return std::nullopt;
    const auto ids = values->constFind(value);
    if (ids == values->constEnd() || ids->isEmpty())
        return std::nullopt;
    return ids->front();
}

void UnconfirmedRows::claimed(const QString &id)
{
    // With ids [a, b] under one phone, claiming a leaves b for the next match. take also forgets
    // the id, so a second call does nothing.
    for (const auto &[column, value] : m_keysOf.take(id))
        m_byColumn[column][value].removeOne(id);
}
