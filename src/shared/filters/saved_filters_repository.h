#pragma once

#include "core/db/date_time.h"
#include "core/db/sql_value.h"
#include "shared/filters/saved_filter.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class QueryWatch;
class SqlConnection;

// The saved filter presets, in the local table saved_filters, which only raw SQL touches and
// which is never synchronised. Every operation creates the table and its index first when the
// file lacks them, and every write announces saved_filters as changed, so every watched list
// of every screen refreshes. Database errors are not caught: the task fails and nothing is
// announced.
class SavedFiltersRepository
{
public:
    static inline const QString tableName = QStringLiteral("saved_filters");

    // What update changes. A field left unset keeps the stored value. Setting changesIcon or
    // changesColor writes icon or color as given, so none clears the stored one.
    struct Changes
    {
        std::optional<QString> name;
        bool changesIcon = false;
        std::optional<SavedFilterIcon> icon;
        bool changesColor = false;
        std::optional<QColor> color;
        std::optional<bool> isPinned;

        bool isEmpty() const { return !name && !changesIcon && !changesColor && !isPinned; }
    };

    // clock gives the creation time of new presets.
    explicit SavedFiltersRepository(AppDatabase &db, std::function<DateTime()> clock = &DateTime::now);

    // Inserts an unpinned, never used preset; userServerId none stores NULL. Returns the new id.
    QCoro::Task<QString> create(QString screenKey, QString name, QString filterJson,
                                std::optional<SavedFilterIcon> icon, std::optional<QColor> color,
                                std::optional<qint64> userServerId);
    // Changes the given fields and moves updated_at; with nothing to change it runs no statement
    // and announces nothing.
    QCoro::Task<void> update(QString id, Changes changes);
    QCoro::Task<void> togglePin(QString id, bool pinned);
    // Marks the preset as applied now; updated_at is left alone.
    QCoro::Task<void> touchLastUsed(QString id);
    QCoro::Task<void> remove(QString id);

    // A screen's presets for one user (none matches the presets saved without a user): pinned
    // first, then the most recently used (never used after every used one), then the newest.
    QCoro::Task<std::vector<SavedFilter>> getAll(QString screenKey, std::optional<qint64> userServerId);
    // Runs getAll now and again after every write; see AppDatabase::watch. Destroying the handle
    // stops it.
    std::unique_ptr<QueryWatch> watch(const QString &screenKey, std::optional<qint64> userServerId,
                                      std::function<void(const std::vector<SavedFilter> &)> onResult,
                                      std::function<void(const QString &)> onError);

    // A version-4 UUID in lower-case hexadecimal from a secure random source.
    static QString newId();

private:
    static void ensureTable(SqlConnection &c);
    static std::vector<SavedFilter> selectAll(SqlConnection &c, const QString &screenKey,
                                              std::optional<qint64> userServerId);
    // Runs one write statement after ensureTable and announces the table.
    QCoro::Task<void> write(QString sql, SqlArgs args);

    AppDatabase &m_db;
    std::function<DateTime()> m_clock;
};
