#pragma once

#include "categories_table.h"
#include "features/categories/ui/widgets/category_tile_actions.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <vector>

class AppScope;
class CategoryTreeTile;

// The tree rows of one level, in the order given. New rows are matched to the tiles already
// shown by id, so a row that stays keeps its state (open, with its children) when the list
// around it changes.
class CategoryTileColumn : public QWidget
{
    Q_OBJECT

public:
    // With dividers, a thin line set in 24 from the start parts the rows (the roots' look).
    CategoryTileColumn(AppScope &scope, int depth, CategoryTileActions actions, bool dividers,
                       QWidget *parent = nullptr);

    void setRows(const std::vector<Category> &rows);
    const QList<CategoryTreeTile *> &tiles() const { return m_tiles; }
    CategoryTreeTile *tileFor(const QString &id) const;

private:
    AppScope &m_scope;
    int m_depth;
    CategoryTileActions m_actions;
    bool m_dividers;
    QList<CategoryTreeTile *> m_tiles;
};
