/*
 * Keeps one level of the category tree in a vertical layout and reconciles it with each new list
 * of rows. setRows matches rows to existing tiles by id, updates or creates them, lays them out in
 * the given order and discards the rest. The tile list it stores at the end is what tiles() and
 * tileFor() read.
 */
#include "features/categories/ui/widgets/category_tile_column.h"

#include "core/theme/app_theme.h"
#include "features/categories/ui/widgets/category_tree_tile.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
// The hairline between two roots, set in from the start.
class TreeDivider : public QWidget
{
public:
    explicit TreeDivider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("categoryTreeDivider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const int indent = CategoryTreeTile::levelIndent;
        // A plain fillRect is not mirrored, so the indent side is chosen by hand. At width 300 the
        // line covers x 24 to 300 left to right, and 0 to 276 right to left.
        const QRect line = layoutDirection() == Qt::RightToLeft ? QRect(0, 0, width() - indent, 1)
                                                                : QRect(indent, 0, width() - indent, 1);
        p.fillRect(line, AppTheme::of(this).mode.border);
    }
};
} // namespace

CategoryTileColumn::CategoryTileColumn(AppScope &scope, int depth, CategoryTileActions actions, bool dividers,
                                       QWidget *parent)
    : QWidget(parent), m_scope(scope), m_depth(depth), m_actions(std::move(actions)), m_dividers(dividers)
{
    setObjectName(QStringLiteral("categoryTileColumn"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

CategoryTreeTile *CategoryTileColumn::tileFor(const QString &id) const
{
    for (CategoryTreeTile *tile : m_tiles)
        if (tile->category().id == id)
            return tile;
    return nullptr;
}

void CategoryTileColumn::setRows(const std::vector<Category> &rows)
{
    // Starts with every current tile; whatever is still here after the loop over the rows has no
    // row any more.
    QHash<QString, CategoryTreeTile *> kept;
    for (CategoryTreeTile *tile : std::as_const(m_tiles))
        kept.insert(tile->category().id, tile);
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Taking an item out of the layout does not delete its widget, so tiles survive as children of
    // this column while only dividers and the layout items are discarded.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *w = item->widget(); w && !qobject_cast<CategoryTreeTile *>(w))
            w->deleteLater(); // a divider
        delete item;
    }
    QList<CategoryTreeTile *> tiles;
    for (const Category &row : rows) {
        // take() also removes the entry, so a tile is never placed twice: a repeated id would get
        // a fresh tile the second time.
        CategoryTreeTile *tile = kept.take(row.id);
        if (tile)
            tile->setCategory(row);
        else
            tile = new CategoryTreeTile(m_scope, row, m_depth, m_actions, this);
        // The divider goes before every row but the first, so three rows get two dividers and a
        // single row gets none.
        if (m_dividers && !tiles.isEmpty())
            column->addWidget(new TreeDivider(this));
        column->addWidget(tile);
        tiles.append(tile);
    }
    // Gone from the list: their watches end with them.
    for (CategoryTreeTile *gone : std::as_const(kept)) {
        // Deletion waits for the event loop, so the tile is hidden now; it is out of the layout
        // and would otherwise stay painted at its old place.
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = tiles;
}
