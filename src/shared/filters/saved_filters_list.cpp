/*
 * Keeps one screen's presets current by holding a repository watch and copying each result into
 * the state, followed by changed(). Each start() takes a new generation number, and the callbacks
 * act only while theirs is still the current one.
 */
#include "shared/filters/saved_filters_list.h"

#include "core/db/app_database.h"
#include "shared/filters/saved_filters_repository.h"

SavedFiltersList::SavedFiltersList(SavedFiltersRepository &repository, QString screenKey,
                                   std::optional<qint64> userServerId, QObject *parent)
    : QObject(parent), m_repository(repository), m_screenKey(std::move(screenKey)), m_userServerId(userServerId)
{
    start();
}

SavedFiltersList::~SavedFiltersList() = default;

void SavedFiltersList::setUserServerId(std::optional<qint64> userServerId)
{
    if (userServerId == m_userServerId)
        return;
    m_userServerId = userServerId;
    // Clears the former user's presets before the new watch starts, so they are not shown while
    // the new ones load.
    setState(State{});
    start();
}

void SavedFiltersList::start()
{
    const quint64 generation = ++m_generation;
    m_watch = m_repository.watch(
        m_screenKey, m_userServerId,
        [this, generation](const std::vector<SavedFilter> &filters) {
            if (generation == m_generation)
                setState(State{filters, true, std::nullopt});
        },
        [this, generation](const QString &error) {
            if (generation != m_generation)
                return;
            // The watch outlives this callback until its deferred deletion, and the raised number
            // makes anything it still reports count as stale.
            ++m_generation;
            // This runs inside the watch's own callback, so the watch goes once it has returned.
            if (QueryWatch *ended = m_watch.release())
                ended->deleteLater();
            setState(State{{}, false, error});
        });
}

void SavedFiltersList::setState(State state)
{
    m_state = std::move(state);
    emit changed();
}
