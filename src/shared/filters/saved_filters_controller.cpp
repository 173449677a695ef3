/*
 * Joins the repository's writes to one live list per screen key. The current user id is held here
 * and goes into new presets and into the lists; the other writes go by preset id alone. No method
 * touches a list after a write, because each list follows the table through its own repository
 * watch.
 */
#include "shared/filters/saved_filters_controller.h"

#include "shared/filters/saved_filters_list.h"

SavedFiltersController::SavedFiltersController(SavedFiltersRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

SavedFiltersController::~SavedFiltersController() = default;

void SavedFiltersController::setUserServerId(std::optional<qint64> userServerId)
{
    if (userServerId == m_userServerId)
        return;
    m_userServerId = userServerId;
    for (SavedFiltersList *list : std::as_const(m_lists))
        list->setUserServerId(userServerId);
    // Sent after the lists have moved over, so receivers find them already on the new user.
    emit userServerIdChanged();
}

SavedFiltersList *SavedFiltersController::list(const QString &screenKey)
{
    // A new key gets a null pointer, and the reference lets the new list land in that same slot.
    // The controller is the list's parent and deletes it, so callers must not.
    SavedFiltersList *&list = m_lists[screenKey];
    if (!list)
        list = new SavedFiltersList(m_repository, screenKey, m_userServerId, this);
    return list;
}

QCoro::Task<QString> SavedFiltersController::create(QString screenKey, QString name, QString filterJson,
                                                    std::optional<SavedFilterIcon> icon, std::optional<QColor> color)
{
    return m_repository.create(std::move(screenKey), std::move(name), std::move(filterJson), std::move(icon), color,
                               m_userServerId);
}

QCoro::Task<void> SavedFiltersController::rename(QString id, QString name)
{
    SavedFiltersRepository::Changes changes;
    changes.name = std::move(name);
    return m_repository.update(std::move(id), std::move(changes));
}

QCoro::Task<void> SavedFiltersController::updateAppearance(QString id, std::optional<SavedFilterIcon> icon,
                                                           std::optional<QColor> color)
{
    // The two flags make an empty optional mean "clear": with changesIcon set, no icon writes
    // NULL, while without the flag the column would be left out of the statement.
    SavedFiltersRepository::Changes changes;
    changes.changesIcon = true;
    changes.icon = std::move(icon);
    changes.changesColor = true;
    changes.color = color;
    return m_repository.update(std::move(id), std::move(changes));
}

QCoro::Task<void> SavedFiltersController::togglePin(QString id, bool pinned)
{
    return m_repository.togglePin(std::move(id), pinned);
}

QCoro::Task<void> SavedFiltersController::remove(QString id)
{
    return m_repository.remove(std::move(id));
}

QCoro::Task<void> SavedFiltersController::touchLastUsed(QString id)
{
    return m_repository.touchLastUsed(std::move(id));
}
