#pragma once

#include "categories_table.h"
#include "features/categories/ui/widgets/category_tile_actions.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppScope;
class CategoryCountPill;
class CategoryStream;
class CategoryTileColumn;
class QProgressBar;
class VIcon;
class VIconButton;
class VText;

// One row of the category tree. It follows its own children for their count (whether open or
// not) and, while open, shows them as rows one level deeper, each following its own in turn,
// so any depth can be opened. It starts closed.
class CategoryTreeTile : public QWidget
{
    Q_OBJECT

public:
    // How far each level sits in from the one above it, and the start margin of a root row.
    static constexpr int levelIndent = 24;
    static constexpr int startIndent = 16;
    static constexpr int expanderEdge = 22;

    CategoryTreeTile(AppScope &scope, Category category, int depth, CategoryTileActions actions,
                     QWidget *parent = nullptr);
    ~CategoryTreeTile() override;

    const Category &category() const { return m_category; }
    // The row itself changed (a new name): the children stay as they are.
    void setCategory(const Category &category);
    int depth() const { return m_depth; }
    bool isExpanded() const { return m_expanded; }
    // None while the children are read and after their reading failed.
    std::optional<int> childCount() const;
    // The rows one level down while open; empty when closed.
    QList<CategoryTreeTile *> childTiles() const;

    // What a tap on the row does: opens or closes a row with children, edits any other.
    void activate();
    void setExpanded(bool expanded);

    QWidget *row() const { return m_row; }

private:
    void refresh();
    void applyMargins();

    AppScope &m_scope;
    Category m_category;
    int m_depth;
    CategoryTileActions m_actions;
    bool m_expanded = false;
    CategoryStream *m_children;
    QWidget *m_row;
    QWidget *m_expander;
    VIcon *m_arrow;
    VText *m_name;
    CategoryCountPill *m_count;
    VIconButton *m_edit;
    VIconButton *m_delete;
    QProgressBar *m_progress;
    QPointer<CategoryTileColumn> m_column;
};
