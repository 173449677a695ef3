/*
 * Stores filter presets in the saved_filters table through tasks handed to the database. Changes
 * pass through write(), which ensures the table, runs one statement and marks the table as
 * changed; that mark is what makes the watches query again. One-off and watched reads share
 * selectAll(), so both give the same presets in the same order.
 */
#include "shared/filters/saved_filters_repository.h"

#include "core/db/app_database.h"
#include "core/db/saved_filters_schema.h"
#include "core/db/sql_connection.h"

#include <QStringList>
#include <QUuid>

namespace {
SqlValue optionalValue(const std::optional<qint64> &value)
{
    return value ? SqlValue(*value) : SqlValue();
}

SqlValue iconValue(const std::optional<SavedFilterIcon> &icon)
{
    return icon ? SqlValue(qint64(icon->codePoint)) : SqlValue();
}

SqlValue colorValue(const std::optional<QColor> &color)
{
    // The unsigned 32-bit ARGB value is widened, so opaque red is stored as 4294901760
    // (0xFFFF0000) and not as a negative number.
    return color ? SqlValue(qint64(color->rgba())) : SqlValue();
}

// The nine placeholders must match the order of the arguments in create(). A new preset starts
// unpinned and never used.
constexpr char kInsert[] = "INSERT INTO saved_filters (id, screen_key, user_server_id, name, icon_code_point, "
                           "color_value, filter_json, is_pinned, last_used_at, created_at, updated_at) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, 0, NULL, ?, ?)";
// The time comes from the database's clock, not from m_clock, and updated_at stays as it was.
constexpr char kTouch[] = "UPDATE saved_filters SET last_used_at = strftime('%s','now') WHERE id = ?";
constexpr char kDelete[] = "DELETE FROM saved_filters WHERE id = ?";
// %1 takes the assignments built in update(), which are fixed column texts; the values themselves
// are bound.
constexpr char kUpdate[] = "UPDATE saved_filters SET %1 WHERE id = ?";

QCoro::Task<void> nothingToDo()
{
    co_return;
}
} // namespace

SavedFiltersRepository::SavedFiltersRepository(AppDatabase &db, std::function<DateTime()> clock)
    : m_db(db), m_clock(std::move(clock))
{
}

void SavedFiltersRepository::ensureTable(SqlConnection &c)
{
    // Both statements run ahead of each read and write, so they must be harmless when the table
    // and index already exist.
    c.execute(QString::fromLatin1(kSavedFilters));
    c.execute(QString::fromLatin1(kSavedFiltersIndex));
}

// The operations hand back the database's task itself rather than awaiting it: GCC 12 destroys
// temporaries of a co_await expression twice, so coroutine bodies here await named tasks only.
QCoro::Task<void> SavedFiltersRepository::write(QString sql, SqlArgs args)
{
    // The callable owns the statement and its arguments, because the task can outlast this
    // function's parameters.
    return m_db.run([sql = std::move(sql), args = std::move(args)](SqlConnection &c) {
        ensureTable(c);
        c.execute(sql, args);
        c.markTablesChanged({tableName});
    });
}

QCoro::Task<QString> SavedFiltersRepository::create(QString screenKey, QString name, QString filterJson,
                                                    std::optional<SavedFilterIcon> icon, std::optional<QColor> color,
                                                    std::optional<qint64> userServerId)
{
    const QString id = newId();
    // One clock reading serves both times, so a new preset has equal created_at and updated_at.
    const qint64 now = m_clock().toUnixSeconds();
    SqlArgs args{id,  screenKey, optionalValue(userServerId), name, iconValue(icon), colorValue(color), filterJson,
                 now, now};
    QCoro::Task<void> written = write(QString::fromLatin1(kInsert), std::move(args));
    co_await written;
    co_return id;
}

QCoro::Task<void> SavedFiltersRepository::update(QString id, Changes changes)
{
    // With nothing to change, updated_at keeps its value and no watch is woken.
    if (changes.isEmpty())
        return nothingToDo();
    // Each branch adds one assignment and its argument together, which keeps placeholders and
    // values paired. Changing the name and pinning gives "name = ?, is_pinned = ?, updated_at =
    // ..." with the arguments name, 1, id.
    QStringList assignments;
    SqlArgs args;
    if (changes.name) {
        assignments << QString::fromLatin1("name = ?");
        args.emplace_back(*changes.name);
    }
    if (changes.changesIcon) {
        assignments << QString::fromLatin1("icon_code_point = ?");
        args.push_back(iconValue(changes.icon));
    }
    if (changes.changesColor) {
        assignments << QString::fromLatin1("color_value = ?");
        args.push_back(colorValue(changes.color));
    }
    if (changes.isPinned) {
        assignments << QString::fromLatin1("is_pinned = ?");
        args.emplace_back(qint64(*changes.isPinned ? 1 : 0));
    }
    assignments << QString::fromLatin1("updated_at = strftime('%s','now')");
    // The id goes last because its placeholder stands in the WHERE clause, after all the
    // assignments.
    args.emplace_back(id);
    return write(QString::fromLatin1(kUpdate).arg(assignments.join(u", ")), std::move(args));
}

QCoro::Task<void> SavedFiltersRepository::togglePin(QString id, bool pinned)
{
    // Stores the state it is given instead of flipping the stored one, so repeating a call leaves
    // the pin as it was. It goes through update() and therefore also renews updated_at.
    Changes changes;
    changes.isPinned = pinned;
    return update(std::move(id), std::move(changes));
}

QCoro::Task<void> SavedFiltersRepository::touchLastUsed(QString id)
{
    return write(QString::fromLatin1(kTouch), {std::move(id)});
}

// An id that matches no row deletes nothing, but the table is still marked as changed.
QCoro::Task<void> SavedFiltersRepository::remove(QString id)
{
    return write(QString::fromLatin1(kDelete), {std::move(id)});
}

// Pinned presets come first, then the most recently used, then the newest. A preset never used
// counts as time 0, so a pinned one never used still precedes an unpinned one used a minute ago.
std::vector<SavedFilter> SavedFiltersRepository::selectAll(SqlConnection &c, const QString &screenKey,
                                                           std::optional<qint64> userServerId)
{
    ensureTable(c);
    // Presets saved without a user carry NULL, read here as -1, which is also what a user
    // without a server id asks for.
    const SqlRows rows =
        c.select(QStringLiteral("SELECT id, name, icon_code_point, color_value, filter_json, is_pinned, "
                                "last_used_at FROM saved_filters "
                                "WHERE screen_key = ? AND COALESCE(user_server_id, -1) = ? "
                                "ORDER BY (is_pinned <> 0) DESC, COALESCE(last_used_at, 0) DESC, "
                                "created_at DESC"),
                 {screenKey, userServerId.value_or(-1)});
    std::vector<SavedFilter> filters;
    filters.reserve(rows.size());
    for (const SqlRow &row : rows)
        filters.push_back(SavedFilter::fromRow(row));
    return filters;
}

QCoro::Task<std::vector<SavedFilter>> SavedFiltersRepository::getAll(QString screenKey,
                                                                     std::optional<qint64> userServerId)
{
    return m_db.run([screenKey = std::move(screenKey), userServerId](SqlConnection &c) {
        return selectAll(c, screenKey, userServerId);
    });
}

std::unique_ptr<QueryWatch>
SavedFiltersRepository::watch(const QString &screenKey, std::optional<qint64> userServerId,
                              std::function<void(const std::vector<SavedFilter> &)> onResult,
                              std::function<void(const QString &)> onError)
{
    // The table named here must be the one write() marks, or the watch would miss those changes.
    // The query keeps its own copies of the key and user because it runs again after this call has
    // returned.
    return m_db.watch<std::vector<SavedFilter>>(
        {tableName}, [screenKey, userServerId](SqlConnection &c) { return selectAll(c, screenKey, userServerId); },
        std::move(onResult), std::move(onError));
}

QString SavedFiltersRepository::newId()
{
    // QUuid draws version-4 ids from the system's secure random generator.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
