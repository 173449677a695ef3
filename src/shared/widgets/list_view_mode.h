#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class AppScope;
class Preferences;

// How a list screen lays out its records. kanban is read back when stored but no screen offers
// it, and it is laid out as list.
enum class ListViewMode { list, grid2, grid3, kanban, compact };

struct ListViewModeInfo
{
    ListViewMode mode;
    // The mode's name in the preferences store.
    const char *storageKey;
    // The glyph of the Material Icons font (outlined face) that the menu shows for it.
    const char *iconGlyph;
    QString labelEn;
    QString labelAr;

    QString label(bool rightToLeft) const { return rightToLeft ? labelAr : labelEn; }

    // Every mode, in declaration order.
    static const QList<ListViewModeInfo> &all();
    static const ListViewModeInfo &of(ListViewMode mode);
    // The first mode whose storage key equals text; list when there is no text or no match.
    static ListViewMode fromStorageKey(const std::optional<QString> &text);
    // The modes every screen's menu offers.
    static const QList<ListViewMode> &offered();
};

// The view mode chosen on each screen, remembered across restarts under "list_view_mode." and
// the screen key. A screen's mode is read from the preferences the first time it is asked for
// and kept for the life of the store, so every view of the same screen sees the same mode.
// Reading or writing the preferences never fails to the screen: a failed read gives list, a
// failed write keeps the choice for this run only.
class ListViewModeStore : public QObject
{
    Q_OBJECT

public:
    static QString prefsKey(const QString &screenKey);

    explicit ListViewModeStore(Preferences &preferences, QObject *parent = nullptr);
    // The store of the scope's service slot, on its preferences.
    explicit ListViewModeStore(AppScope &scope);

    ListViewMode mode(const QString &screenKey);
    // Takes effect at once and is then stored. A choice is never replaced by what the
    // preferences hold, even when it was made before the screen's mode had ever been read.
    void setMode(const QString &screenKey, ListViewMode mode);

signals:
    void changed(const QString &screenKey, ListViewMode mode);

private:
    ListViewMode load(const QString &screenKey) const;

    Preferences &m_preferences;
    QHash<QString, ListViewMode> m_modes;
};
