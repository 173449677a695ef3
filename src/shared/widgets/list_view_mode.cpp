/*
 * Keeps a fixed table of modes and an in-memory map of the mode chosen for each screen key, backed
 * by the preferences. A read goes to the map first and reaches the preferences only for a key the
 * map lacks; a write goes to the map, then to listeners, then to the preferences. Storage keys
 * from the table are the stored form, so the enum's numbers are never written.
 */
#include "shared/widgets/list_view_mode.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"

#include <QDebug>

#include <exception>

const QList<ListViewModeInfo> &ListViewModeInfo::all()
{
    // The entries must stay in the enum's order, because of() uses the enum value as the index:
    // compact is 4 and finds the fifth entry.
    static const QList<ListViewModeInfo> modes = {
        {ListViewMode::list, "list", "view_agenda", QStringLiteral("List"), QStringLiteral("قائمة")},
        {ListViewMode::grid2, "grid2", "grid_view", QStringLiteral("Grid (2)"), QStringLiteral("شبكة (٢)")},
        {ListViewMode::grid3, "grid3", "apps", QStringLiteral("Grid (3)"), QStringLiteral("شبكة (٣)")},
        {ListViewMode::kanban, "kanban", "view_column", QStringLiteral("Kanban"), QStringLiteral("كانبان")},
        {ListViewMode::compact, "compact", "view_list", QStringLiteral("Compact"), QStringLiteral("مضغوط")},
    };
    return modes;
}

const ListViewModeInfo &ListViewModeInfo::of(ListViewMode mode)
{
    return all().at(int(mode));
}

ListViewMode ListViewModeInfo::fromStorageKey(const std::optional<QString> &text)
{
    if (!text)
        return ListViewMode::list;
    // The match is exact, case included: "grid2" gives grid2, while "Grid2" falls through to list.
    for (const ListViewModeInfo &info : all()) {
        if (*text == QLatin1String(info.storageKey))
            return info.mode;
    }
    return ListViewMode::list;
}

const QList<ListViewMode> &ListViewModeInfo::offered()
{
    static const QList<ListViewMode> modes = {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3,
                                              ListViewMode::compact};
    return modes;
}

QString ListViewModeStore::prefsKey(const QString &screenKey)
{
    return QStringLiteral("list_view_mode.") + screenKey;
}

ListViewModeStore::ListViewModeStore(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
}

ListViewModeStore::ListViewModeStore(AppScope &scope) : ListViewModeStore(scope.preferences()) {}

ListViewMode ListViewModeStore::mode(const QString &screenKey)
{
    auto it = m_modes.constFind(screenKey);
    // The result of a failed read is kept too, so the preferences are asked, and the warning
    // logged, once per screen.
    if (it == m_modes.constEnd())
        it = m_modes.insert(screenKey, load(screenKey));
    return *it;
}

void ListViewModeStore::setMode(const QString &screenKey, ListViewMode mode)
{
    // The choice is what this run shows from now on; a store that did not keep it must not bring
    // the old mode back on the screen's first read.
    const auto previous = m_modes.constFind(screenKey);
    // Worked out before the insert, which overwrites the old value. A screen not yet in the map
    // counts as different, so its first choice is announced even if it equals the stored one.
    const bool differs = previous == m_modes.constEnd() || *previous != mode;
    m_modes.insert(screenKey, mode);
    // Comes after the insert, so a listener that calls mode() gets the new value, and before the
    // write, so views change even if storing throws.
    if (differs)
        emit changed(screenKey, mode);
    // Runs for an unchanged mode as well, which gives an earlier failed write another chance.
    try {
        m_preferences.setString(prefsKey(screenKey), QLatin1String(ListViewModeInfo::of(mode).storageKey));
    } catch (const std::exception &error) {
        qWarning().noquote() << "ListViewMode: could not store the mode of" << screenKey << ":" << error.what();
    }
}

ListViewMode ListViewModeStore::load(const QString &screenKey) const
{
    try {
        return ListViewModeInfo::fromStorageKey(m_preferences.string(prefsKey(screenKey)));
    } catch (const std::exception &error) {
        qWarning().noquote() << "ListViewMode: could not read the mode of" << screenKey << ":" << error.what();
        return ListViewMode::list;
    }
}
