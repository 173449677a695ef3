/*
 * Shows the model's differences as one scrolling column of painted cards under a real header
 * widget, with a banner widget in place of the cards when the model is empty. A model reset
 * rebuilds the table of row offsets, and relayout() turns it into a scroll range. Painting, hit
 * tests and scrolling to a row all read that table together with the scroll bar's value, so the
 * offsets must match the model whenever they run. Taps are reported by row number through
 * callbacks, and another callback decides which rows carry a quick fix.
 */
#include "features/reconcile/ui/widgets/divergence_card_view.h"

#include "features/reconcile/ui/widgets/divergence_card.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "shared/extensions/context_helpers.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

DivergenceCardView::DivergenceCardView(DivergenceListModel *model, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(model)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list can always be scrolled, even when it is short, so a pull of the page never stops dead.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, moves arrive only while a button is held and hovering would not light a
    // card.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
    // A reset is the one model signal handled here: a model that inserted or removed rows without
    // it would leave the offsets out of step.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DivergenceCardView::recountRows);
    recountRows();
}

void DivergenceCardView::setHeader(QWidget *header)
{
    // The old header may be the sender of the change that replaces it (a chip's tap): it leaves
    // the view now and is deleted once that tap is done.
    if (m_header && m_header != header) {
        m_header->hide();
        m_header->setParent(nullptr);
        m_header->deleteLater();
    }
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->installEventFilter(this);
        header->show();
    }
    relayout();
}

// A replaced banner is removed like a header. There is no show() here because placeWidgets()
// decides its visibility from the row count.
void DivergenceCardView::setEmptyBanner(QWidget *banner)
{
    if (m_banner && m_banner != banner) {
        m_banner->hide();
        m_banner->setParent(nullptr);
        m_banner->deleteLater();
    }
    m_banner = banner;
    if (banner)
        banner->setParent(viewport());
    relayout();
}

// A header that wraps is asked for its height at the viewport's width; any other, or one that
// answers 0 or less, falls back to its size hint.
int DivergenceCardView::headerHeight() const
{
    if (!m_header)
        return 0;
    const int width = viewport()->width();
    const int forWidth = m_header->hasHeightForWidth() ? m_header->heightForWidth(width) : -1;
    return forWidth > 0 ? forWidth : m_header->sizeHint().height();
}

int DivergenceCardView::cardsTop() const
{
    return headerHeight() + gap;
}

// Only the left edge and the width count; cardRect() supplies the top and the height. The column
// is centred once maxCardWidth limits it.
QRect DivergenceCardView::cardColumn() const
{
    const int side = int(ResponsiveContext::contentPadding(this));
    const int available = viewport()->width() - 2 * side;
    const int width = std::min(available, maxCardWidth);
    return {(viewport()->width() - width) / 2, 0, width, 0};
}

bool DivergenceCardView::showsBanner() const
{
    return m_banner && m_model->rowCount() == 0;
}

// Fills the viewport below the header, or more if the banner needs it: with a viewport of 600 and
// cardsTop() at 200 it is at least 400 high.
int DivergenceCardView::bannerHeight() const
{
    return std::max(m_banner ? m_banner->sizeHint().height() : 0, viewport()->height() - cardsTop());
}

void DivergenceCardView::recountRows()
{
    const int rows = m_model->rowCount();
    // One entry more than there are rows: entry n is where row n starts below cardsTop(), and the
    // last is the height of all rows. With a gap of 10, a plain card and a tall one would give 0,
    // 120, 258. An empty model still gets a single 0, which relayout() needs for back().
    m_offsets.assign(size_t(rows) + 1, 0);
    const int plain = int(std::ceil(DivergenceCard::height(false))) + gap;
    const int tall = int(std::ceil(DivergenceCard::height(true))) + gap;
    for (int row = 0; row < rows; ++row)
        m_offsets[size_t(row) + 1] = m_offsets[size_t(row)] + (m_model->divergenceAt(row).subtitle ? tall : plain);
    relayout();
}

void DivergenceCardView::relayout()
{
    // Row numbers may mean other cards after a change, so hover and press are dropped. A press
    // that was under way then ends without a tap.
    m_hovered = -1;
    m_pressed = -1;
    const int content = cardsTop() + (showsBanner() ? bannerHeight() : m_offsets.back()) + endBlank;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // Narrowing the range also pulls the scroll value back into it. The widgets are placed after
    // this, since their positions depend on that value.
    bar->setRange(0, std::max(0, content - viewport()->height()));
    placeWidgets();
    viewport()->update();
}

void DivergenceCardView::placeWidgets()
{
    const int scrolled = verticalScrollBar()->value();
    if (m_header)
        m_header->setGeometry(0, -scrolled, viewport()->width(), headerHeight());
    if (m_banner) {
        m_banner->setVisible(showsBanner());
        if (showsBanner())
            m_banner->setGeometry(0, cardsTop() - scrolled, viewport()->width(), bannerHeight());
    }
}

// In viewport coordinates, so the top is negative for a card scrolled past the edge. The offsets
// include the gap below each card, which is taken off again here. A row out of range gives a null
// rectangle, which scrollToRow() relies on.
QRect DivergenceCardView::cardRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return {};
    const QRect column = cardColumn();
    const int top = cardsTop() + m_offsets[size_t(row)] - verticalScrollBar()->value();
    const int height = m_offsets[size_t(row) + 1] - m_offsets[size_t(row)] - gap;
    return {column.left(), top, column.width(), height};
}

QRect DivergenceCardView::quickFixRect(int row) const
{
    if (row < 0 || row >= m_model->rowCount() || !m_quickFix || !m_quickFix(row))
        return {};
    // Rounded outwards to whole pixels, so the tap area covers the whole painted pill.
    return DivergenceCard::quickFixRect(cardRect(row), ReconcileWords(this), isRightToLeft()).toAlignedRect();
}

int DivergenceCardView::rowAt(const QPoint &point) const
{
    const int y = point.y() + verticalScrollBar()->value() - cardsTop();
    if (y < 0 || m_model->rowCount() == 0)
        return -1;
    // The first offset above y belongs to the next row, so one back is the row at y. With offsets
    // 0, 120, 258, y = 130 finds 258 at index 2 and gives row 1; y = 258 gives 2, which is past
    // the end and returns -1.
    const auto after = std::upper_bound(m_offsets.begin(), m_offsets.end(), y);
    const int row = int(after - m_offsets.begin()) - 1;
    if (row < 0 || row >= m_model->rowCount())
        return -1;
    // Rules out the gap under a card and the margins beside the column.
    return cardRect(row).contains(point) ? row : -1;
}

// Moves only as far as needed and leaves a gap at the edge; a card fully in view stays where it
// is.
void DivergenceCardView::scrollToRow(int row)
{
    const QRect card = cardRect(row);
    if (card.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    if (card.top() < 0)
        bar->setValue(bar->value() + card.top() - gap);
    else if (card.bottom() > viewport()->height())
        bar->setValue(bar->value() + card.bottom() - viewport()->height() + gap);
}

void DivergenceCardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int rows = m_model->rowCount();
    // An empty range, first after last, for when no card is drawn.
    m_painted = {0, -1};
    if (rows == 0)
        return;
    const QRect area = event->rect();
    const int scrolled = verticalScrollBar()->value();
    // The dirty area is turned into offsets below cardsTop(). If it covers the header alone, `to`
    // is negative and the loop ends at once.
    const int from = area.top() + scrolled - cardsTop();
    const int to = area.bottom() + scrolled - cardsTop();
    const auto firstAfter = std::upper_bound(m_offsets.begin(), m_offsets.end(), std::max(0, from));
    const int first = std::max(0, int(firstAfter - m_offsets.begin()) - 1);
    const ReconcileWords words(this);
    const DivergenceCard::Look look = DivergenceCard::Look::of(this);
    int row = first;
    for (; row < rows && m_offsets[size_t(row)] <= to; ++row) {
        // The callback runs for each row painted, on every paint, so it has to be quick.
        const bool fix = m_quickFix && m_quickFix(row);
        DivergenceCard::paint(painter, QRectF(cardRect(row)), m_model->divergenceAt(row), fix, row == m_hovered, words,
                              look);
    }
    m_painted = {first, row - 1};
}

void DivergenceCardView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// The deltas are ignored because placeWidgets() and the cards work from the bar's absolute value.
void DivergenceCardView::scrollContentsBy(int, int)
{
    placeWidgets();
    viewport()->update();
}

void DivergenceCardView::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != m_hovered) {
        m_hovered = row;
        viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void DivergenceCardView::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_pressed = event->button() == Qt::LeftButton ? rowAt(point) : -1;
    // Remembered so that the release can tell a tap on the pill from one on the card.
    m_pressedOnFix = m_pressed >= 0 && quickFixRect(m_pressed).contains(point);
    QAbstractScrollArea::mousePressEvent(event);
}

void DivergenceCardView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // Cleared before any callback runs, since a callback may change the model or the header and so
    // lay the view out again.
    const int pressed = std::exchange(m_pressed, -1);
    if (event->button() != Qt::LeftButton || pressed < 0 || rowAt(point) != pressed) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // The fix needs both the press and the release on the pill. Any other tap that starts and ends
    // on the same card opens the card, even if one of its ends was on the pill.
    const bool onFix = m_pressedOnFix && quickFixRect(pressed).contains(point);
    if (onFix && m_onQuickFix)
        m_onQuickFix(pressed);
    else if (!onFix && m_onCard)
        m_onCard(pressed);
}

void DivergenceCardView::leaveEvent(QEvent *event)
{
    if (m_hovered >= 0) {
        m_hovered = -1;
        viewport()->update();
    }
    QAbstractScrollArea::leaveEvent(event);
}

bool DivergenceCardView::viewportEvent(QEvent *event)
{
    // The cards read their colours and direction as they are painted, so a repaint is enough to
    // bring them up to date.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        viewport()->update();
    return QAbstractScrollArea::viewportEvent(event);
}

bool DivergenceCardView::eventFilter(QObject *watched, QEvent *event)
{
    // The header grows and shrinks with its chips and notes; the cards move with it.
    if (watched == m_header && event->type() == QEvent::LayoutRequest)
        relayout();
    return QAbstractScrollArea::eventFilter(watched, event);
}
