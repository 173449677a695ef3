/*
 * Draws placeholder shapes and sweeps a lighter band across them while the widget is visible.
 * shapesAt() lays the shapes out for a width, and heightForWidth() computes the matching height
 * with the same constants and helpers, so a change to spacing has to be made in both. The looping
 * animation supplies phase(), and each new value triggers a repaint that places the gradient from
 * it. Showing the widget starts the animation and hiding it stops it.
 */
#include "shared/widgets/v_loading_shimmer.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Used between rows, between grid cells, and between a row's square and its bars.
constexpr qreal gap = 12;
constexpr qreal squareShare = 0.7;
constexpr qreal squareRadius = 8;
constexpr qreal barRadius = 6;
constexpr qreal titleBarHeight = 14;
constexpr qreal barGap = 8;
constexpr qreal subtitleBarHeight = 12;
constexpr qreal subtitleBarWidth = 120;
constexpr qreal boxRadius = 14;
constexpr qreal cellAspect = 0.85; // width over height of a grid cell
constexpr int gridColumns = 2;
// The band is this share of the width across (at least the minimum), half of it either side of
// its brightest line.
constexpr qreal bandShare = 0.5;
constexpr qreal bandMinimum = 120;
// The width the skeleton asks for when nothing else decides.
constexpr int preferredWidth = 320;

} // namespace

// A negative itemCount becomes 0, so the height and the loops below never work with a negative
// count.
VLoadingShimmer::VLoadingShimmer(VShimmerType type, int itemCount, std::optional<qreal> itemHeight, QWidget *parent)
    : QWidget(parent), m_type(type), m_itemCount(std::max(0, itemCount)), m_itemHeight(itemHeight)
{
    // A short window cuts the skeleton off rather than growing the window to hold it.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_sweep = new QVariantAnimation(this);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(int(period.count()));
    // A loop count of -1 repeats until stop() is called.
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

VLoadingShimmer::~VLoadingShimmer()
{
    // The sweep is a child object that outlives this destructor body; stopping it here ends its
    // updates before the base classes are torn down.
    if (m_sweep)
        m_sweep->stop();
}

QColor VLoadingShimmer::baseColor(Brightness brightness)
{
    return AppColors::pick(brightness, AppColors::paper2, AppColors::darkCard);
}

QColor VLoadingShimmer::highlightColor(Brightness brightness)
{
    return AppColors::pick(brightness, AppColors::paper, AppColors::darkSurface);
}

// An explicit item height wins over the type's default. The grid never asks for it: its cells take
// their height from their width.
qreal VLoadingShimmer::rowHeight() const
{
    if (m_itemHeight)
        return *m_itemHeight;
    return m_type == VShimmerType::card ? cardHeight : listRowHeight;
}

QSizeF VLoadingShimmer::gridCell(qreal width) const
{
    // At width 320 a cell is (320 - 12) / 2 = 154 wide and 154 / 0.85, about 181.2, high. Widths
    // below the gap give 0 instead of a negative size.
    const qreal cellWidth = std::max(0.0, (width - gap * (gridColumns - 1)) / gridColumns);
    return {cellWidth, cellWidth / cellAspect};
}

std::vector<VLoadingShimmer::Shape> VLoadingShimmer::shapesAt(qreal width) const
{
    std::vector<Shape> shapes;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Shapes are laid out from the leading edge; in right to left that is the right.
    const auto place = [&](qreal x, qreal y, qreal w, qreal h, qreal radius) {
        // Mirrors x in right to left: at width 320, a 50.4 wide square at x 0 lands at 269.6.
        shapes.push_back({QRectF(rtl ? width - x - w : x, y, w, h), radius});
    };

    switch (m_type) {
    case VShimmerType::list: {
        // With the default height of 72 the square is 50.4, the bars start at 62.4, and the two
        // bars with their gap take 34, so they begin 19 below the row's top.
        const qreal h = rowHeight();
        const qreal square = squareShare * h;
        const qreal barsLeft = square + gap;
        const qreal barsWidth = std::max(0.0, width - barsLeft);
        const qreal bars = titleBarHeight + barGap + subtitleBarHeight;
        for (int i = 0; i < m_itemCount; ++i) {
            const qreal top = i * (h + gap);
            place(0, top + (h - square) / 2, square, square, squareRadius);
            const qreal barsTop = top + (h - bars) / 2;
            place(barsLeft, barsTop, barsWidth, titleBarHeight, barRadius);
            // The subtitle is 120 wide, or less where the space beside the square is narrower.
            place(barsLeft, barsTop + titleBarHeight + barGap, std::min(subtitleBarWidth, barsWidth), subtitleBarHeight,
                  barRadius);
        }
        break;
    }
    case VShimmerType::grid: {
        const QSizeF cell = gridCell(width);
        for (int i = 0; i < m_itemCount; ++i) {
            // Cells fill row by row: index 3 goes to row 1, column 1.
            const int row = i / gridColumns;
            const int column = i % gridColumns;
            place(column * (cell.width() + gap), row * (cell.height() + gap), cell.width(), cell.height(), boxRadius);
        }
        break;
    }
    case VShimmerType::card:
        // A card is one box, whatever the item count.
        place(0, 0, width, rowHeight(), boxRadius);
        break;
    }
    return shapes;
}

int VLoadingShimmer::heightForWidth(int width) const
{
    qreal height = 0;
    switch (m_type) {
    case VShimmerType::list:
        // There is one gap fewer than rows: six rows of 72 need 432 + 60 = 492. The max keeps an
        // empty list at 0 instead of -12.
        height = m_itemCount * rowHeight() + std::max(0, m_itemCount - 1) * gap;
        break;
    case VShimmerType::grid: {
        // Rounds up so that a part-filled last row counts: 5 items take 3 rows.
        const int rows = (m_itemCount + gridColumns - 1) / gridColumns;
        height = rows * gridCell(width).height() + std::max(0, rows - 1) * gap;
        break;
    }
    case VShimmerType::card:
        height = rowHeight();
        break;
    }
    // Rounded up so the last shape does not lose a fraction of a pixel.
    return int(std::ceil(height));
}

QSize VLoadingShimmer::sizeHint() const
{
    return {preferredWidth, heightForWidth(preferredWidth)};
}

QSize VLoadingShimmer::minimumSizeHint() const
{
    // A zero minimum lets a layout squeeze the skeleton below its content height.
    return {0, 0};
}

qreal VLoadingShimmer::phase() const
{
    return m_sweep ? m_sweep->currentValue().toReal() : 0.0;
}

void VLoadingShimmer::paintEvent(QPaintEvent *)
{
    const Brightness brightness = AppTheme::brightnessOf(this);
    QPainterPath shapes;
    // All shapes go into one path, so a single gradient runs across them as one band.
    for (const Shape &shape : shapesAt(width()))
        shapes.addRoundedRect(shape.rect, shape.radius, shape.radius);

    // The band travels from wholly off the left edge to wholly off the right one, so each cycle
    // starts and ends on the plain base colour.
    const qreal band = std::max(bandMinimum, width() * bandShare);
    // At width 320 the band is 160, so its centre runs from -80 to 400: its right edge starts at 0
    // and its left edge ends at 320.
    const qreal centre = -band / 2 + phase() * (width() + band);
    QLinearGradient gradient(centre - band / 2, 0, centre + band / 2, 0);
    gradient.setColorAt(0, baseColor(brightness));
    gradient.setColorAt(0.5, highlightColor(brightness));
    gradient.setColorAt(1, baseColor(brightness));
    // Padding extends the end colours, so everything outside the band is painted in the base
    // colour.
    gradient.setSpread(QGradient::PadSpread);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shapes, gradient);
}

void VLoadingShimmer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_sweep && m_sweep->state() != QAbstractAnimation::Running)
        m_sweep->start();
}

void VLoadingShimmer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden skeleton needs no repaints; showEvent starts the sweep again.
    if (m_sweep)
        m_sweep->stop();
}

void VLoadingShimmer::changeEvent(QEvent *event)
{
    // Colours and mirroring are worked out at each paint and nothing is cached, so a repaint is
    // enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
