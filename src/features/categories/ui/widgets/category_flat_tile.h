#pragma once

#include "categories_table.h"
#include "features/categories/ui/widgets/category_tile_actions.h"
#include "shared/widgets/list_view_mode.h"

#include <QWidget>

class VIconButton;

// One category of the flat list (a search, or a view mode other than list): its folder, its
// name, edit and delete; a tap edits it. A card in the list and grid modes, a bare row in the
// compact one; in a grid the name sits under the folder.
class CategoryFlatTile : public QWidget
{
    Q_OBJECT

public:
    CategoryFlatTile(Category category, ListViewMode layout, CategoryTileActions actions, QWidget *parent = nullptr);

    const Category &category() const { return m_category; }
    VIconButton *editButton() const { return m_edit; }
    VIconButton *deleteButton() const { return m_delete; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void edit();

    Category m_category;
    CategoryTileActions m_actions;
    VIconButton *m_edit;
    VIconButton *m_delete;
};
