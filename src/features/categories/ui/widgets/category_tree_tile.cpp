/*
 * Shows one category as a tappable row and, while open, its children in a nested column of the
 * same tiles. The child stream drives everything: each change runs refresh(), which derives the
 * count, arrow, loading bar and column from the stream's status and m_expanded. A tap goes through
 * activate() to setExpanded(), which also ends in refresh(), so visibility is decided in one
 * place. The nested column is created only when an open tile has rows, and is dropped on closing.
 */
#include "features/categories/ui/widgets/category_tree_tile.h"

#include "core/theme/app_theme.h"
#include "features/categories/providers/category_stream.h"
#include "features/categories/ui/widgets/category_count_pill.h"
#include "features/categories/ui/widgets/category_glyphs.h"
#include "features/categories/ui/widgets/category_row_parts.h"
#include "features/categories/ui/widgets/category_tile_column.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {
// The tappable row, lightly shaded under the pointer.
class TileRow : public QWidget
{
public:
    // The row knows nothing of categories; its owner passes what a tap means, and an empty
    // function makes taps do nothing.
    TileRow(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("categoryTileRow"));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Acts on release and only inside the row, so pressing and then dragging off the row
        // cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QColor shade = AppTheme::of(this).mode.text;
        shade.setAlphaF(0.04);
        QPainter(this).fillRect(rect(), shade);
    }
    bool event(QEvent *e) override
    {
        // The shade depends on underMouse() at paint time, so both entering and leaving must ask
        // for a repaint.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(e);
    }

private:
    std::function<void()> m_onTap;
};
} // namespace

// The category parameter is moved from, so the stream takes its id from m_category. That relies on
// m_category being declared before m_children, since members are initialised in declaration order.
CategoryTreeTile::CategoryTreeTile(AppScope &scope, Category category, int depth, CategoryTileActions actions,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_category(std::move(category)), m_depth(depth), m_actions(std::move(actions)),
      m_children(CategoryStream::children(scope, m_category.id, this))
{
    setObjectName(QStringLiteral("categoryTreeTile:") + m_category.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_row = new TileRow([this] { activate(); }, this);
    auto *row = new QHBoxLayout(m_row);
    row->setSpacing(8);
    m_expander = new QWidget(m_row);
    m_expander->setObjectName(QStringLiteral("categoryExpander"));
    m_expander->setFixedSize(expanderEdge, expanderEdge);
    // The expander handles no clicks itself; they reach the row, so arrow and name act alike.
    m_expander->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow = new VIcon(VIcons::chevRight, expanderEdge, m_expander);
    m_arrow->setObjectName(QStringLiteral("categoryExpanderArrow"));
    row->addWidget(m_expander);
    row->addWidget(new CategoryFolderGlyph(20, m_row));
    // Created empty; the setCategory() call at the end of the constructor fills in the text, so
    // the language choice lives in one place.
    m_name = CategoryRowParts::name(QString(), false, m_row);
    row->addWidget(m_name, 1);
    m_count = new CategoryCountPill(m_row);
    m_count->setObjectName(QStringLiteral("categoryChildCount"));
    row->addWidget(m_count);
    // The category is read when the button is pressed, not when it is built, so an edit after
    // setCategory() gets the current data.
    m_edit = CategoryRowParts::editButton(m_row, [this] {
        if (m_actions.edit)
            m_actions.edit(m_category);
    });
    row->addWidget(m_edit);
    m_delete = CategoryRowParts::deleteButton(m_row, [this] {
        if (m_actions.remove)
            m_actions.remove(m_category);
    });
    row->addWidget(m_delete);
    column->addWidget(m_row);

    m_progress = CategoryRowParts::loadingBar(QStringLiteral("categoryChildrenLoading"), this);
    m_progress->hide();
    column->addWidget(m_progress);

    applyMargins();
    connect(m_children, &CategoryStream::changed, this, &CategoryTreeTile::refresh);
    setCategory(m_category);
}

CategoryTreeTile::~CategoryTreeTile() = default;

void CategoryTreeTile::applyMargins()
{
    // Layout margins do not mirror by themselves: the indent goes where reading starts.
    const bool rtl = ResponsiveContext::isRtl(parentWidget() ? parentWidget() : this);
    // A root starts at 16; at depth 2 the start is 2 * 24 + 16 = 64. The opposite side stays at 8.
    const int start = m_depth * levelIndent + startIndent;
    m_row->layout()->setContentsMargins(rtl ? 8 : start, 6, rtl ? start : 8, 6);
    const int below = (m_depth + 1) * levelIndent + startIndent;
    QMargins progress = rtl ? QMargins(16, 0, below, 0) : QMargins(below, 0, 16, 0);
    m_progress->setContentsMargins(progress);
}

// The stream keeps following the id given at construction, so the new category must have the same
// id. CategoryTileColumn ensures this by matching on id first.
void CategoryTreeTile::setCategory(const Category &category)
{
    m_category = category;
    m_name->setText(CategoryFolderGlyph::displayName(parentWidget() ? parentWidget() : this, m_category));
}

std::optional<int> CategoryTreeTile::childCount() const
{
    // Rows are counted only in the rows status, so that 0 means known to be empty, while no value
    // means not known.
    if (m_children->status() != CategoryStream::Status::rows)
        return std::nullopt;
    return int(m_children->rows().size());
}

QList<CategoryTreeTile *> CategoryTreeTile::childTiles() const
{
    return m_column ? m_column->tiles() : QList<CategoryTreeTile *>{};
}

void CategoryTreeTile::activate()
{
    const std::optional<int> count = childCount();
    // An unknown count is treated like zero: a tap while the children are loading, or after they
    // failed, edits the category instead of opening it.
    if (count && *count > 0) {
        setExpanded(!m_expanded);
        return;
    }
    if (m_actions.edit)
        m_actions.edit(m_category);
}

void CategoryTreeTile::setExpanded(bool expanded)
{
    // Repeating the current state does nothing, so an open column is not rebuilt.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (!m_expanded && m_column) {
        // Closed levels are not kept: their rows and watches go with them.
        m_column->hide();
        m_column->deleteLater();
        // Cleared at once because the deletion is deferred: reopening before it happens must build
        // a new column, not reuse the one about to go.
        m_column = nullptr;
    }
    refresh();
}

void CategoryTreeTile::refresh()
{
    // Count and arrow are updated before the expanded check below, because a closed tile shows
    // them too.
    const std::optional<int> count = childCount();
    const bool hasChildren = count && *count > 0;
    m_count->setVisible(hasChildren);
    if (hasChildren)
        m_count->setCount(*count);
    m_arrow->setVisible(hasChildren);
    const bool rtl = ResponsiveContext::isRtl(parentWidget() ? parentWidget() : this);
    m_arrow->setIcon(m_expanded ? VIcons::chevDown : (rtl ? VIcons::chevLeft : VIcons::chevRight));

    const CategoryStream::Status status = m_children->status();
    m_progress->setVisible(m_expanded && status == CategoryStream::Status::loading);
    // An open tile whose stream leaves the rows status only hides its column. The tiles stay, so
    // deeper levels are still open when rows return.
    if (!m_expanded || status != CategoryStream::Status::rows) {
        if (m_column)
            m_column->setVisible(m_expanded && status == CategoryStream::Status::rows);
        return;
    }
    if (!m_column) {
        // Built on first need and one level deeper. The same actions are passed on, and dividers
        // are off because only roots have them.
        m_column = new CategoryTileColumn(m_scope, m_depth + 1, m_actions, false, this);
        layout()->addWidget(m_column);
    }
    // Runs on every change while open; matching by id in setRows() lets unchanged children keep
    // their own open state.
    m_column->setRows(m_children->rows());
    m_column->show();
}
