/*
 * Shows one product as a list row or a grid cell and turns mouse and key input into the tap, long
 * press and remove callbacks. The contents sit in a body widget that slides sideways during a
 * swipe, while the tile itself paints the card and the band behind it. A press starts the hold
 * timer; movement, the timer and the release then decide together which action runs, so one press
 * leads to one action at most.
 */
#include "features/products/ui/widgets/product_list_tile.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/products/ui/widgets/expiry_badge.h"
#include "features/products/ui/widgets/product_image.h"
#include "features/products/ui/widgets/tinted_pill.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int holdMs = 500;
constexpr int radius = 14;

QColor statusColor(ProductListTile::Status status)
{
    switch (status) {
    case ProductListTile::Status::out:
        return AppColors::danger;
    case ProductListTile::Status::low:
        return AppColors::warn;
    case ProductListTile::Status::in:
        break;
    }
    return AppColors::accent;
}

TintedPill *smallPill(const QString &text, const QColor &color, const QString &name, QWidget *parent)
{
    auto *pill = new TintedPill(text, color, parent);
    pill->setObjectName(name);
    pill->setLook({11, 700, 6, 8, 2});
    return pill;
}
} // namespace

// A product's own reorder level wins when it is above 0, else the general threshold counts. The
// level itself is still low: with no own level and a threshold of 5, a quantity of 5 is low and 6
// is in stock. Zero and negative quantities are out.
ProductListTile::Status ProductListTile::statusOf(double quantity, qint64 reorderLevel, int lowStockThreshold)
{
    if (quantity <= 0)
        return Status::out;
    const double level = reorderLevel > 0 ? double(reorderLevel) : double(lowStockThreshold);
    return quantity > level ? Status::in : Status::low;
}

QString ProductListTile::quantityText(double quantity)
{
    return NumberText::write(quantity);
}

ProductListTile::ProductListTile(const Product &product, ImageLoader &images, const Context &context, Actions actions,
                                 QWidget *parent)
    : QWidget(parent), m_productId(product.id),
      m_status(statusOf(product.quantity, product.reorderLevel, context.lowStockThreshold)),
      m_actions(std::move(actions)), m_body(new QWidget(this)), m_hold(new QTimer(this))
{
    setObjectName(QStringLiteral("productTile:") + product.id);
    // Needed for the key handling below and for the outline that marks the focused tile.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_hold->setSingleShot(true);
    m_hold->setInterval(holdMs);
    connect(m_hold, &QTimer::timeout, this, [this] {
        // Tells the release that this press is used up, so it does not also count as a tap or a
        // removal.
        m_held = true;
        setSwipe(0);
        if (m_actions.longPress)
            m_actions.longPress();
    });

    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    auto tr = [rtl](const QString &en, const QString &ar) { return rtl ? ar : en; };
    // A missing or blank Arabic name falls back to the main one, so the tile does not lose its
    // title.
    const QString shownName =
        rtl && product.nameAr && !product.nameAr->trimmed().isEmpty() ? *product.nameAr : product.name;
    // Lets mouse events pass through the body and its children to the tile, which handles the
    // whole gesture in its own coordinates.
    m_body->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *image =
        new ProductImage(images, product.image, context.stacked ? 44 : thumbEdge, 10, VIcons::inventory, m_body);
    auto *name = new VText(shownName, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), m_body);
    name->setObjectName(QStringLiteral("productName"));
    name->setMaxLines(1);

    auto *details = new QVBoxLayout;
    details->setSpacing(3);
    details->addWidget(name);
    if (product.code && !product.code->isEmpty()) {
        auto *code =
            new VText(*product.code, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), m_body);
        code->setObjectName(QStringLiteral("productCode"));
        code->setMaxLines(1);
        details->addWidget(code);
    }
    auto *marks = new QHBoxLayout;
    marks->setSpacing(4);
    if (product.hasVariants)
        marks->addWidget(smallPill(tr(u"Variants"_qs, u"المتغيرات"_qs), AppColors::info, u"variantsPill"_qs, m_body));
    if (product.expiryDate) {
        // No badge is made for a date that needs none today, so a null result adds nothing to the
        // row.
        if (ExpiryBadge *badge = ExpiryBadge::make(*product.expiryDate, context.today, m_body))
            marks->addWidget(badge);
    }
    // Counted before the stretch is added, as the stretch would count as an item too.
    if (marks->count() > 0) {
        marks->addStretch(1);
        details->addLayout(marks);
    } else {
        // The row has not been given to a parent layout yet, so nothing else would free it.
        delete marks;
    }

    auto *price = new VText(Formatters::amount(product.sellingPrice, 2, context.currencySymbol),
                            AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), m_body);
    price->setObjectName(QStringLiteral("productPrice"));
    price->setMaxLines(1);
    const QColor color = statusColor(m_status);
    auto *quantity = smallPill(quantityText(product.quantity), color, u"productQuantity"_qs, m_body);
    TintedPill *label = nullptr;
    if (m_status != Status::in)
        label = smallPill(m_status == Status::out ? tr(u"Out of Stock"_qs, u"غير متوفر"_qs)
                                                  : tr(u"Low Stock"_qs, u"مخزون منخفض"_qs),
                          color, u"productStockLabel"_qs, m_body);

    if (context.stacked) {
        // A grid cell: the picture with the price and quantity beside it, the texts below.
        auto *column = new QVBoxLayout(m_body);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(image, 0, Qt::AlignTop);
        top->addStretch(1);
        auto *figures = new QVBoxLayout;
        figures->setSpacing(4);
        figures->addWidget(price, 0, Qt::AlignTrailing);
        figures->addWidget(quantity, 0, Qt::AlignTrailing);
        top->addLayout(figures);
        column->addLayout(top);
        column->addLayout(details);
        column->addStretch(1);
        if (label)
            column->addWidget(label, 0, Qt::AlignLeading);
    } else {
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(image, 0, Qt::AlignVCenter);
        // The texts take the spare width, while the price column keeps the width it needs.
        row->addLayout(details, 1);
        auto *end = new QVBoxLayout;
        end->setSpacing(4);
        end->addWidget(price, 0, Qt::AlignTrailing);
        end->addWidget(quantity, 0, Qt::AlignTrailing);
        if (label)
            end->addWidget(label, 0, Qt::AlignTrailing);
        row->addLayout(end);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_body);
}

void ProductListTile::setSwipe(int offset)
{
    // Offsets count towards the start in both directions of writing, from 0 to the full width;
    // only the move below turns them into a signed x.
    m_swipe = std::clamp(offset, 0, width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Towards the start: left in a left-to-right layout, right in Arabic.
    m_body->move(rtl ? m_swipe : -m_swipe, 0);
    update();
}

void ProductListTile::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout puts the body back at the origin when the tile's size changes. Applying the
    // offset again restores the swipe and limits it to the new width.
    setSwipe(m_swipe);
}

void ProductListTile::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (m_swipe > 0) {
        // The red band the row uncovers at its end while it is swiped.
        p.fillPath(shape, AppColors::danger);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int edge = 20;
        const QPixmap glyph = VIcon::toPixmap(VIcons::trash, edge, AppColors::white, devicePixelRatioF());
        // At the end side, 20 from the edge: in a tile 300 wide the icon starts at 260 left to
        // right, and at 20 right to left.
        const int x = rtl ? 20 : width() - 20 - edge;
        p.drawPixmap(QPointF(x, (height() - edge) / 2.0), glyph);
        // The card's background belongs to the tile and not to the body, so it must be shifted by
        // the same offset as the body to stay under the texts.
        QRectF body = QRectF(rect()).translated(rtl ? m_swipe : -m_swipe, 0);
        QPainterPath moved;
        moved.addRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        p.fillPath(moved, theme.mode.card);
        return;
    }
    p.fillPath(shape, theme.mode.card);
    p.setPen(QPen(hasFocus() ? theme.colorScheme.primary : theme.mode.border, 1));
    p.drawPath(shape);
}

void ProductListTile::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    // Cleared on each press, or a past hold would swallow the next tap.
    m_held = false;
    m_pressAt = event->position().toPoint();
    m_hold->start();
}

void ProductListTile::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int dx = event->position().toPoint().x() - m_pressAt.x();
    // Left to right, a drag from x 100 to 60 gives 40 and uncovers the band; a drag the other way
    // is negative and is held at 0 below.
    const int towardsStart = layoutDirection() == Qt::RightToLeft ? dx : -dx;
    // More than a slight sideways movement means a swipe, in either direction, so the hold must
    // not fire any more.
    if (std::abs(dx) > 6)
        m_hold->stop();
    setSwipe(std::max(0, towardsStart));
}

void ProductListTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_hold->stop();
    // Read before the reset, which sets the offset to 0.
    const int swiped = m_swipe;
    // It always springs back; only a completed deletion takes the row away.
    setSwipe(0);
    // A copy, because the callback may lead to this tile being destroyed, and the function must
    // outlive its own call.
    const Actions actions = m_actions;
    if (m_held)
        return;
    // A swipe of at least the given share of the width removes. Below 6 it is a tap, provided the
    // button is released inside the tile; anything between does nothing, so an abandoned swipe has
    // no effect.
    if (swiped >= width() * swipeShare) {
        if (actions.remove)
            actions.remove();
    } else if (swiped < 6 && rect().contains(event->position().toPoint())) {
        if (actions.tap)
            actions.tap();
    }
}

// Gives the context menu request the same action as a hold; accepting the event keeps it from
// going on to the parent.
void ProductListTile::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (m_actions.longPress)
        m_actions.longPress();
}

// Gives the keyboard the tap and the removal without a swipe. Other keys go to the base class, so
// the parent can still use them, for instance for moving through the list.
void ProductListTile::keyPressEvent(QKeyEvent *event)
{
    const Actions actions = m_actions;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (actions.tap)
            actions.tap();
        return;
    case Qt::Key_Delete:
        if (actions.remove)
            actions.remove();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
