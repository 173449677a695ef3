#pragma once

#include "categories_table.h"
#include "features/categories/ui/widgets/category_tile_actions.h"
#include "shared/widgets/list_view_mode.h"

#include <QWidget>

#include <optional>

class VIconButton;

// One category of the flat list (a search, or a view mode other than list): its folder, its
// name, edit and delete; a tap edits it. A card in the list and grid modes, a bare row in the
// compact one; in a grid the name sits under the folder. Dragging it from the end towards the
// start, past swipeThreshold, asks to delete it as the delete button does; the row itself only
// slides back (it goes when the list no longer holds it).
class CategoryFlatTile : public QWidget
{
    Q_OBJECT

public:
    static constexpr int swipeThreshold = 72;

    CategoryFlatTile(Category category, ListViewMode layout, CategoryTileActions actions, QWidget *parent = nullptr);

    const Category &category() const { return m_category; }
    VIconButton *editButton() const { return m_edit; }
    VIconButton *deleteButton() const { return m_delete; }
    // The card, or the bare row of the compact mode: what takes taps and swipes.
    QWidget *surface() const { return m_surface; }
    // How far the row is slid towards the start now.
    int swipeOffset() const { return m_swipe; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void edit();
    void slideTo(int distance);

    Category m_category;
    CategoryTileActions m_actions;
    VIconButton *m_edit;
    VIconButton *m_delete;
    QWidget *m_surface = nullptr;
    bool m_rtl = false;
    std::optional<qreal> m_pressX;
    bool m_swiping = false;
    int m_swipe = 0;
};
