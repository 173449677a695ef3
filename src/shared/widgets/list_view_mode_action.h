#pragma once

#include "shared/widgets/list_view_mode.h"

#include <QToolButton>

class QMenu;

// The top-bar button that picks a screen's view mode from a menu. The button shows the current
// mode's icon; the menu marks the current mode in the primary colour, or none when the current
// mode is not offered (a stored kanban).
class ListViewModeAction : public QToolButton
{
    Q_OBJECT
public:
    ListViewModeAction(ListViewModeStore &store, QString screenKey,
                       QList<ListViewMode> modes = ListViewModeInfo::offered(), QWidget *parent = nullptr);

    QMenu *modeMenu() const { return m_menu; }
    // The menu entry of a mode; null when the mode is not offered.
    QAction *actionFor(ListViewMode mode) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    ListViewModeStore &m_store;
    QString m_screenKey;
    QList<ListViewMode> m_modes;
    QMenu *m_menu;
};
