/*
 * Shows a screen's records in one scroll area and builds their views page by page. A mode change
 * or a new count goes through rebuild(), which makes an empty content widget with the layout the
 * mode needs, then lets buildMore() add the first page. Later pages come from the vertical scroll
 * bar, whose moves and range changes call buildMoreWhenNearEnd(). m_views holds the built views in
 * record order, so its size is also the index of the next record to build. placeView() and
 * resizeCells() tell a grid from a list by whether m_gridLayout is set.
 */
#include "shared/widgets/adaptive_item_grid.h"

#include "core/theme/app_theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The hairline between compact rows.
class CompactDivider : public QWidget
{
public:
    explicit CompactDivider(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("compactDivider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colour is looked up at each paint instead of being stored with the divider.
        QColor c = AppTheme::of(this).colorScheme.outlineVariant;
        c.setAlphaF(0.5);
        QPainter p(this);
        p.setPen(QPen(c, 0.5));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }
};
} // namespace

// The mode is read with m_screenKey because the parameter has been moved from; this relies on the
// header declaring m_screenKey before m_mode.
AdaptiveItemGrid::AdaptiveItemGrid(ListViewModeStore &store, QString screenKey, ItemBuilder itemBuilder,
                                   QMargins padding, QWidget *parent)
    : QScrollArea(parent), m_store(store), m_screenKey(std::move(screenKey)), m_builder(std::move(itemBuilder)),
      m_padding(padding), m_mode(store.mode(m_screenKey))
{
    setObjectName(QStringLiteral("adaptiveItemGrid"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(&m_store, &ListViewModeStore::changed, this, [this](const QString &key, ListViewMode mode) {
        if (m_fixed || key != m_screenKey || mode == m_mode)
            return;
        m_mode = mode;
        rebuild();
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &AdaptiveItemGrid::buildMoreWhenNearEnd);
    // Content shorter than the window never scrolls, so a new range is also a cue; queued, as the
    // range changes while the layout is running.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &AdaptiveItemGrid::buildMoreWhenNearEnd,
            Qt::QueuedConnection);
    // The count is still 0 here, so this only prepares the empty content and its layout.
    rebuild();
}

// Changes heights only, so the built views stay. A given ratio must be above 0, as resizeCells()
// divides by it.
void AdaptiveItemGrid::setGridAspectRatio(std::optional<qreal> ratio)
{
    m_aspectRatio = ratio;
    resizeCells();
}

void AdaptiveItemGrid::setFixedMode(ListViewMode mode)
{
    // Set before the early return, so later changes in the store are ignored even when the mode
    // already matches.
    m_fixed = true;
    if (mode == m_mode)
        return;
    m_mode = mode;
    rebuild();
}

void AdaptiveItemGrid::setItemCount(int count)
{
    // A negative count is taken as 0. An equal count still rebuilds, because the records behind it
    // may differ.
    m_count = std::max(0, count);
    rebuild();
}

ListViewMode AdaptiveItemGrid::layoutMode() const
{
    return m_mode == ListViewMode::kanban ? ListViewMode::list : m_mode;
}

int AdaptiveItemGrid::columnCount() const
{
    switch (layoutMode()) {
    case ListViewMode::grid2:
        return 2;
    case ListViewMode::grid3:
        return 3;
    default:
        return 1;
    }
}

qreal AdaptiveItemGrid::cellAspectRatio() const
{
    if (m_aspectRatio)
        return *m_aspectRatio;
    return columnCount() == 3 ? 0.75 : 1.0;
}

// Grids drop the top padding, and the compact list halves the sides: 16 on the left becomes 8.
QMargins AdaptiveItemGrid::effectivePadding() const
{
    switch (layoutMode()) {
    case ListViewMode::grid2:
    case ListViewMode::grid3:
        return QMargins(m_padding.left(), 0, m_padding.right(), m_padding.bottom());
    case ListViewMode::compact:
        return QMargins(m_padding.left() / 2, m_padding.top(), m_padding.right() / 2, m_padding.bottom());
    default:
        return m_padding;
    }
}

void AdaptiveItemGrid::rebuild()
{
    // The views die with the old content in setWidget() below, so the pointers to them and to the
    // layouts are dropped first.
    m_views.clear();
    m_listLayout = nullptr;
    m_gridLayout = nullptr;
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("adaptiveItemGridContent"));
    const QMargins padding = effectivePadding();
    if (columnCount() > 1) {
        m_gridLayout = new QGridLayout(m_content);
        m_gridLayout->setContentsMargins(padding);
        m_gridLayout->setHorizontalSpacing(spacing);
        m_gridLayout->setVerticalSpacing(spacing);
        m_gridLayout->setAlignment(Qt::AlignTop);
        for (int c = 0; c < columnCount(); ++c)
            m_gridLayout->setColumnStretch(c, 1);
        // A grid can always be scrolled, even when everything fits.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        m_listLayout = new QVBoxLayout(m_content);
        m_listLayout->setContentsMargins(padding);
        m_listLayout->setSpacing(layoutMode() == ListViewMode::compact ? 0 : spacing);
        // The stretch stays the last item and keeps a short list at the top; placeView() inserts
        // in front of it.
        m_listLayout->addStretch(1);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    setWidget(m_content); // deletes the previous content and its views
    buildMore();
}

void AdaptiveItemGrid::buildMoreWhenNearEnd()
{
    // With a maximum of 3000, a value of 2601 leaves 399 pixels and builds a page, while 2600
    // leaves 400 and does not. A page that lengthens the content changes the range, which brings
    // the check back here.
    if (m_views.size() < m_count && verticalScrollBar()->maximum() - verticalScrollBar()->value() < loadAheadPx)
        buildMore();
}

void AdaptiveItemGrid::buildMore()
{
    // With 100 records the calls build 0 to 39, 40 to 79 and 80 to 99; after that the loop has
    // nothing to do.
    const int end = std::min(m_count, int(m_views.size()) + pageSize);
    for (int i = int(m_views.size()); i < end; ++i) {
        QWidget *view = m_builder(i, m_content);
        m_views.append(view);
        placeView(view, i);
    }
    resizeCells();
}

// The divider moves the stretch by one, so the compact list counts again before inserting the row.
// For index 2 the layout holds row, divider, row and stretch: the divider goes in at 3, the row at
// 4. In three grid columns, index 4 lands in row 1, column 1.
void AdaptiveItemGrid::placeView(QWidget *view, int index)
{
    if (m_gridLayout) {
        // QGridLayout mirrors the columns itself, so the first cell sits where reading starts.
        m_gridLayout->addWidget(view, index / columnCount(), index % columnCount());
        return;
    }
    const int stretchAt = m_listLayout->count() - 1;
    if (layoutMode() == ListViewMode::compact && index > 0)
        m_listLayout->insertWidget(m_listLayout->count() - 1, new CompactDivider(m_content));
    m_listLayout->insertWidget(layoutMode() == ListViewMode::compact ? m_listLayout->count() - 1 : stretchAt, view);
}

// Fixes the heights only; the equal column stretches share out the width. A viewport of 390 with
// 16 of padding on each side leaves 338 for three columns after two gaps, so a cell is 112 wide
// and, at 0.75, 149 high. The lower bound of 1 covers a viewport narrower than its padding and
// gaps.
void AdaptiveItemGrid::resizeCells()
{
    if (!m_gridLayout)
        return;
    const int columns = columnCount();
    const QMargins padding = effectivePadding();
    const int available = viewport()->width() - padding.left() - padding.right() - spacing * (columns - 1);
    const int cellWidth = std::max(1, available / columns);
    const int cellHeight = std::max(1, int(cellWidth / cellAspectRatio()));
    for (QWidget *view : std::as_const(m_views))
        view->setFixedHeight(cellHeight);
}

void AdaptiveItemGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    resizeCells();
}
