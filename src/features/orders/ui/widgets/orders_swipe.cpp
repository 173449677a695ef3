/*
 * Turns a left-button drag over a view's viewport into a swipe of one row, and draws that row
 * shifted over a coloured panel. The event filter runs ahead of the view, records the press,
 * decides when a drag has become a swipe and stores the row and offset. paint reads that same
 * state, so moving a card only takes a repaint of its row. While no swipe is on, painting and
 * editor events go straight to the wrapped delegate. reset returns the state to idle on a new
 * press, on release and when swiping is disabled.
 */
#include "features/orders/ui/widgets/orders_swipe.h"

#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/order_icons.h"
#include "shared/extensions/context_helpers.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int iconSize = 22;
constexpr int panelPad = 20;

bool isMouse(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
}
} // namespace

// The view must not be null, as its viewport is taken here. The inner delegate is held as a plain
// pointer without ownership, so it has to outlive this wrapper.
OrdersSwipe::OrdersSwipe(QAbstractItemView *view, QAbstractItemDelegate *inner, CanSwipe canSwipe, QObject *parent)
    : QStyledItemDelegate(parent), m_view(view), m_viewport(view->viewport()), m_inner(inner),
      m_canSwipe(std::move(canSwipe))
{
    view->viewport()->installEventFilter(this);
}

void OrdersSwipe::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // A disabled filter ignores the release as well, so a drag in progress has to be cleared here
    // or its card would stay shifted.
    if (!enabled)
        reset();
}

QString OrdersSwipe::panelLabel() const
{
    const QWidget *context = m_view ? m_view.data() : nullptr;
    return ResponsiveContext::localized(context, m_labelEn, m_labelAr);
}

void OrdersSwipe::setPanelLabel(QString english, QString arabic)
{
    m_labelEn = std::move(english);
    m_labelAr = std::move(arabic);
}

QSize OrdersSwipe::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return m_inner->sizeHint(option, index);
}

bool OrdersSwipe::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                              const QModelIndex &index)
{
    // A drag that became a swipe is this wrapper's; the card takes its own clicks otherwise.
    if (m_swiping)
        return true;
    return m_inner->editorEvent(event, model, option, index);
}

void OrdersSwipe::setPanelLook(QColor color, VIconData icon)
{
    m_color = color;
    m_icon = icon;
}

void OrdersSwipe::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A card dragged back to its starting point has offset 0 and is painted plainly, without the
    // panel.
    if (!m_swiping || index != QModelIndex(m_row) || qFuzzyIsNull(m_offset)) {
        m_inner->paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipRect(option.rect);
    const QRectF panel = QRectF(option.rect).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    QPainterPath shape;
    shape.addRoundedRect(panel, AppRadius::cardBorder, AppRadius::cardBorder);
    painter->fillPath(shape, m_color);

    // The label stands at the end side, where the card uncovers the panel first.
    const bool rtl = option.direction == Qt::RightToLeft;
    const QFont font = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
    const QString label = panelLabel();
    const int textWidth = QFontMetrics(font).horizontalAdvance(label);
    const qreal y = panel.center().y();
    qreal iconX, textX;
    // With panel.right() at 395 and a label 80 wide, left to right puts the icon at 395 - 20 - 22
    // = 353 and the text at 353 - 8 - 80 = 265.
    if (rtl) {
        iconX = panel.left() + panelPad;
        textX = iconX + iconSize + 8;
    } else {
        iconX = panel.right() - panelPad - iconSize;
        textX = iconX - 8 - textWidth;
    }
    const QRectF iconBox(iconX, y - iconSize / 2.0, iconSize, iconSize);
    if (m_icon)
        VIcons::paint(*painter, *m_icon, iconBox, AppColors::white);
    else
        OrderIcons::paint(*painter, OrderIcon::returned, iconBox, AppColors::white);
    painter->setFont(font);
    painter->setPen(AppColors::white);
    painter->drawText(QRectF(textX, panel.top(), textWidth, panel.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
    painter->restore();

    painter->save();
    // The clip is set before the translation so that it stays on the cell while the card slides
    // out of it; the other way round it would travel with the card and let it paint over its
    // surroundings.
    painter->setClipRect(option.rect);
    painter->translate(m_offset, 0);
    m_inner->paint(painter, option, index);
    painter->restore();
}

// A dx of 0 is towards neither side, so it gives false in both directions.
bool OrdersSwipe::towardsStart(int dx) const
{
    const bool rtl = m_view && m_view->layoutDirection() == Qt::RightToLeft;
    return rtl ? dx > 0 : dx < 0;
}

bool OrdersSwipe::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is compared first: while the view is being destroyed its viewport still sends
    // events, and the view must not be touched then.
    if (!m_enabled || watched != m_viewport.data() || !isMouse(event->type()) || !m_view)
        return QStyledItemDelegate::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Clears what an earlier press left behind if its release never arrived. It runs for other
        // buttons too, so a right press during a swipe cancels it.
        reset();
        if (mouse->button() != Qt::LeftButton)
            break;
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        m_pressed = true;
        m_start = mouse->position().toPoint();
        // The persistent index follows the row when others are inserted above it during the drag,
        // so the number reported on release is the current one.
        m_row = index;
        // The permission is asked once, at the press; without a callback no row can be swiped.
        m_maySwipe = index.isValid() && m_canSwipe && m_canSwipe(index.row());
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint delta = mouse->position().toPoint() - m_start;
        if (!m_swiping) {
            // With a slop of 10, a move of (9, 9) is still a click and one of (10, 0) is a drag.
            if (std::abs(delta.x()) < slop && std::abs(delta.y()) < slop)
                break;
            m_moved = true;
            // Failing here is not final: later moves are measured from the press point again, so a
            // drag that began vertically can still become a swipe. Equal distances count as
            // horizontal.
            if (!m_maySwipe || std::abs(delta.x()) < std::abs(delta.y()) || !towardsStart(delta.x()))
                break;
            m_swiping = true;
        }
        // The card follows the pointer towards the start only.
        const int width = m_view->visualRect(m_row).width();
        // On a row 400 wide, a drag of -500 stops at -400, and pulling back beyond the press point
        // holds the card at 0.
        m_offset = towardsStart(delta.x()) ? std::clamp<qreal>(delta.x(), -width, width) : 0;
        repaintRow();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            break;
        // The values are copied out first because reset clears them. A row 400 wide needs an
        // offset of at least 0.35 * 400 = 140 to complete.
        const bool swiping = m_swiping;
        const bool moved = m_moved;
        const int row = m_row.row();
        const int width = m_view->visualRect(m_row).width();
        const bool complete = swiping && std::abs(m_offset) >= completeShare * width;
        // Resetting before the signal means a slot that changes the model or opens a dialog finds
        // no swipe in progress.
        reset();
        if (complete)
            emit swiped(row);
        // A drag, swipe or not, is not a click on the card.
        if (swiping || moved)
            return true;
        break;
    }
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void OrdersSwipe::reset()
{
    const bool wasSwiping = m_swiping;
    m_pressed = false;
    m_moved = false;
    m_maySwipe = false;
    m_swiping = false;
    m_offset = 0;
    // The repaint needs m_row, so the row is dropped only afterwards; the offset is already 0,
    // which brings the card back to its place.
    if (wasSwiping)
        repaintRow();
    m_row = QPersistentModelIndex();
}

void OrdersSwipe::repaintRow()
{
    if (m_view && m_row.isValid())
        m_view->viewport()->update(m_view->visualRect(m_row));
}
