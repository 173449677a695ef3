/*
 * Works out where each part of an order card goes, then paints the result. The constructor chooses
 * the standard or compact arrangement by card width and fills a flat list of pieces, each with its
 * box and what is needed to draw it; paint, find and findAll only read that list. Both
 * arrangements are computed as if reading left to right, and one mirror step at the end flips them
 * for right-to-left. The content height is recorded on the way, so a caller can measure a card
 * without painting it.
 */
#include "features/orders/ui/widgets/order_card_layout.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_sync_actions.h"
#include "features/orders/data/order_text.h"
#include "features/orders/providers/order_figures.h"
#include "features/orders/ui/widgets/order_tones.h"
#include "orders_table.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/order_status_badge.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The standard middle column begins one tile and one gap in from the padding, at 44 + 12 = 56.
constexpr qreal standardTile = 44;
constexpr qreal compactTile = 32;
constexpr qreal tileRadius = 10;
constexpr qreal columnGap = 12;
constexpr qreal badgeGap = 6;
constexpr qreal rowGap = 4;
constexpr qreal standardButtonHeight = 28;
constexpr qreal compactButtonHeight = 26;
constexpr qreal buttonPadding = 10;
constexpr qreal buttonIcon = 14;
// A card no more than this much taller than its parts (the list's cards, which share one height)
// centres them; a tall grid cell keeps them at its top.
constexpr qreal centringSlack = 48;

QFont sansFont(qreal size, int weight, qreal letterSpacing = 0)
{
    return AppTextStyle::sans(size, weight).withLetterSpacing(letterSpacing).font();
}

qreal advance(const QFont &font, const QString &text)
{
    // Rounded up with a pixel to spare, so that a box of this width does not clip its text: 40.2
    // becomes 42.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

qreal lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

QString elided(const QFont &font, const QString &text, qreal width)
{
    // A negative width counts as zero, so callers can subtract icons and margins without checking
    // first.
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max<qreal>(0, width));
}

// Pieces of one wrapping row: placed from `left` onwards, starting a new line when the next one
// would pass `left + width`; returns the height the lines took.
qreal flow(std::vector<OrderCardPiece> &row, qreal left, qreal width, qreal top, qreal gapX, qreal gapY)
{
    qreal x = left;
    qreal lineTop = top;
    qreal lineHeightSoFar = 0;
    std::vector<OrderCardPiece *> line;
    // A line can be centred only once its tallest piece is known, so its pieces are collected and
    // moved when it ends. The pointers stay valid because nothing is added to row meanwhile.
    const auto closeLine = [&] {
        for (OrderCardPiece *piece : line)
            piece->box.moveTop(lineTop + (lineHeightSoFar - piece->box.height()) / 2);
        line.clear();
    };
    for (OrderCardPiece &piece : row) {
        // A piece wider than the whole row is narrowed to it.
        const qreal w = std::min(piece.box.width(), width);
        // The first test keeps a piece at the start of a line even if it fills the row, which
        // avoids empty lines. With a width of 100 and a gap of 6, pieces of 60 and 40 need 106, so
        // the second one wraps.
        if (x > left && x + w > left + width) {
            closeLine();
            lineTop += lineHeightSoFar + gapY;
            lineHeightSoFar = 0;
            x = left;
        }
        piece.box = QRectF(x, lineTop, w, piece.box.height());
        lineHeightSoFar = std::max(lineHeightSoFar, piece.box.height());
        line.push_back(&piece);
        x += w + gapX;
    }
    // No further piece triggers the centring of the last line, so it is closed here.
    closeLine();
    // Two lines of 16 with a gap of 4 give 20 + 16 = 36.
    return row.empty() ? 0 : lineTop + lineHeightSoFar - top;
}

OrderCardPiece textPiece(OrderCardPart part, const QString &text, const QFont &font, const QColor &color,
                         Qt::LayoutDirection direction, qreal maxWidth)
{
    // The initialiser goes by position: part, box, text, status, font, colour, fill, icon, pill,
    // direction. The other pieces in this file are built the same way, so reordering the struct's
    // fields affects them all.
    OrderCardPiece piece{part, {}, {}, {}, font, color, {}, {}, {}, direction};
    piece.text = elided(font, text, maxWidth);
    // Measured after the text is cut, so the box fits what is drawn. The upper bound is needed
    // because advance adds its spare pixel even to text that already fills maxWidth. The box stays
    // at the origin until the caller places it.
    piece.box = QRectF(0, 0, std::min(advance(font, piece.text), std::max<qreal>(0, maxWidth)), lineHeight(font));
    return piece;
}

OrderCardPiece pillPiece(OrderCardPart part, const OrderCardPill &pill, Qt::LayoutDirection direction)
{
    // The text and colours are copied out for code that inspects the piece; painting works from
    // the pill itself.
    OrderCardPiece piece{part, {}, pill.text, {}, {}, pill.foreground, pill.background, pill.icon, pill, direction};
    piece.box = QRectF(QPointF(0, 0), QSizeF(OrderCardBadges::pillSize(pill)));
    return piece;
}

OrderCardPiece statusPiece(const Order &order, const OrderCardLayout::Look &look, Qt::LayoutDirection direction)
{
    const QString label = OrderStatusBadge::label(order.orderStatus, *look.messages);
    const QSizeF size = OrderStatusBadge::measure(order.orderStatus, OrderStatusBadge::Size::small, *look.messages);
    const StatusColors::Pair colors = StatusColors::resolve(OrderStatusBadge::tone(order.orderStatus), look.brightness);
    // Keeps the raw status next to its label, because paint passes the status to OrderStatusBadge,
    // which draws the badge from it.
    OrderCardPiece piece{OrderCardPart::status, QRectF(QPointF(0, 0), size), label, order.orderStatus, {},
                         colors.foreground, colors.background, {}, {}, direction};
    return piece;
}

QFont buttonFont()
{
    return sansFont(12, 600);
}

} // namespace

OrderCardLayout::Look OrderCardLayout::Look::of(const QWidget *widget)
{
    const AppTheme &theme = AppTheme::of(widget);
    Look look;
    look.rtl = ResponsiveContext::isRtl(widget);
    look.brightness = theme.brightness();
    look.messages = AppLocalizations::of();
    // With no current localisation the language follows the reading direction. This leaves
    // messages non-null, which the layout and paint rely on when they dereference it unchecked.
    if (!look.messages)
        look.messages = &AppLocalizations::lookup(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    look.text = theme.mode.text;
    look.text2 = theme.mode.text2;
    look.error = theme.colorScheme.error;
    return look;
}

QString OrderCardLayout::repairLabel()
{
    // The label is Arabic in either language, which is why its piece is marked right-to-left
    // whatever the card's direction.
    return QStringLiteral("إعادة المزامنة");
}

OrderCardLayout::OrderCardLayout(const QRectF &card, const Order &order, const OrderFigures *figures,
                                 const Look &look)
    : m_card(card), m_look(look), m_standard(usesStandardLayout(card.width()))
{
    const qreal pad = padding(m_standard);
    m_inner = card.adjusted(pad, pad, -pad, -pad);
    // The compact arrangement takes no figures, since it shows neither profit, product nor item
    // count.
    if (m_standard)
        layoutStandard(order, figures);
    else
        layoutCompact(order);
    // This has to come last: it works on finished boxes, after any centring, so the layout code
    // above can treat left as the start throughout.
    if (m_look.rtl)
        mirror();
}

const OrderCardPiece *OrderCardLayout::find(OrderCardPart part) const
{
    // Returns the first match in the order the pieces were added. A partly paid card has two
    // payment pieces, for which findAll is needed. The pointer leads into m_pieces and lives no
    // longer than this layout.
    for (const OrderCardPiece &piece : m_pieces)
        if (piece.part == part)
            return &piece;
    return nullptr;
}

std::vector<const OrderCardPiece *> OrderCardLayout::findAll(OrderCardPart part) const
{
    std::vector<const OrderCardPiece *> found;
    for (const OrderCardPiece &piece : m_pieces)
        if (piece.part == part)
            found.push_back(&piece);
    return found;
}

void OrderCardLayout::add(OrderCardPiece piece)
{
    m_pieces.push_back(std::move(piece));
}

OrderCardPiece OrderCardLayout::tile(const Order &order, qreal side, qreal top) const
{
    // The sale's origin sets the colour, and the payment method sets the icon.
    const QColor source = OrderCardBadges::sourceColor(order.source);
    OrderCardPiece piece{OrderCardPart::paymentTile,
                         QRectF(m_inner.left(), top, side, side),
                         {},
                         {},
                         {},
                         source,
                         AppColors::withOpacity(source, 0.08),
                         OrderCardBadges::paymentIcon(order.paymentMethod),
                         {},
                         Qt::LeftToRight};
    return piece;
}

OrderCardPiece OrderCardLayout::repairButton(qreal left, qreal top, qreal maxWidth, qreal height) const
{
    const QFont font = buttonFont();
    // Two paddings, the icon and a gap of 4 come to 20 + 14 + 4 = 38, to which the label's width
    // is added.
    const qreal natural = buttonPadding * 2 + buttonIcon + 4 + advance(font, repairLabel());
    // In a narrow column the button shrinks to the room there is, and the label is elided to what
    // the icon and paddings leave.
    const qreal width = std::min(natural, std::max<qreal>(0, maxWidth));
    OrderCardPiece piece{OrderCardPart::repairButton,
                         QRectF(left, top, width, height),
                         elided(font, repairLabel(), width - buttonPadding * 2 - buttonIcon - 4),
                         {},
                         font,
                         OrderTones::notSent,
                         {},
                         OrderIcon::syncProblem,
                         {},
                         Qt::RightToLeft};
    return piece;
}

void OrderCardLayout::layoutStandard(const Order &order, const OrderFigures *figures)
{
    const Qt::LayoutDirection direction = m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const bool english = !m_look.rtl;
    const qreal top0 = m_inner.top();
    add(tile(order, standardTile, top0));

    // The end column: the amount, and the profit under it once the lines are read.
    const QFont amountFont = sansFont(15, 800);
    // The amount may take at most half of the inner width, so that a long figure does not crowd
    // out the middle column.
    OrderCardPiece amount = textPiece(OrderCardPart::amount, Formatters::amount(order.orderAmount), amountFont,
                                      m_look.text, Qt::LeftToRight, m_inner.width() / 2);
    std::optional<OrderCardPiece> profit;
    const qreal profitIcon = 14;
    if (figures && figures->profit != 0) {
        const QColor tone = figures->profit > 0 ? AppColors::accent : AppColors::danger;
        profit = textPiece(OrderCardPart::profit, Formatters::amount(figures->profit), sansFont(12, 600), tone,
                           Qt::LeftToRight, m_inner.width() / 2);
    }
    // The end column is as wide as its wider row. The profit row includes its icon and a gap of 3,
    // so a profit text of 50 needs 50 + 14 + 3 = 67.
    const qreal endWidth =
        std::max(amount.box.width(), profit ? profit->box.width() + profitIcon + 3 : qreal(0));
    amount.box = QRectF(m_inner.right() - amount.box.width(), top0, amount.box.width(), amount.box.height());
    qreal endBottom = amount.box.bottom();
    if (profit) {
        const qreal rowTop = endBottom + 4;
        // Text and icon are both centred on the taller of the two, so they line up whatever the
        // font's height.
        const qreal rowHeight = std::max(profit->box.height(), profitIcon);
        profit->box = QRectF(m_inner.right() - profit->box.width(), rowTop + (rowHeight - profit->box.height()) / 2,
                             profit->box.width(), profit->box.height());
        OrderCardPiece icon{OrderCardPart::profitIcon,
                            QRectF(profit->box.left() - 3 - profitIcon, rowTop + (rowHeight - profitIcon) / 2,
                                   profitIcon, profitIcon),
                            {},
                            {},
                            {},
                            profit->color,
                            {},
                            figures->profit > 0 ? OrderIcon::trendUp : OrderIcon::trendDown,
                            {},
                            Qt::LeftToRight};
        endBottom = rowTop + rowHeight;
        add(std::move(icon));
        add(*profit);
    }
    add(amount);

    // The middle column.
    const qreal left = m_inner.left() + standardTile + columnGap;
    // The end column has to be measured first, because the middle one gets what it leaves. With an
    // inner width of 340 and an end column of 80, this is 340 - 80 - 12 - 56 = 192.
    const qreal width = std::max<qreal>(0, m_inner.right() - endWidth - columnGap - left);
    qreal top = top0;

    std::vector<OrderCardPiece> badges;
    const bool fullyReturned = order.returnStatus == u"full";
    QFont referenceFont = sansFont(13, 700, 0.3);
    // Only a full return strikes the reference through and gives it the error colour; a partial
    // one shows in its badge alone.
    referenceFont.setStrikeOut(fullyReturned);
    badges.push_back(textPiece(OrderCardPart::reference, OrderText::reference(order.id), referenceFont,
                               fullyReturned ? m_look.error : m_look.text, Qt::LeftToRight, width));
    badges.push_back(statusPiece(order, m_look, direction));
    badges.push_back(
        pillPiece(OrderCardPart::origin, OrderCardBadges::originBadge(order.source, english, m_look.brightness), direction));
    if (const std::optional<OrderCardPill> returned = OrderCardBadges::returnBadge(order.returnStatus))
        badges.push_back(pillPiece(OrderCardPart::returned, *returned, direction));
    badges.push_back(
        pillPiece(OrderCardPart::sync, OrderCardBadges::syncBadge(order.synced, english, m_look.brightness), direction));
    // The boxes get their positions here, so this must run before the pieces are moved into the
    // layout's list.
    top += flow(badges, left, width, top, badgeGap, rowGap);
    for (OrderCardPiece &piece : badges)
        add(std::move(piece));

    const QFont smallFont = sansFont(12, 400);
    if (figures && figures->firstProductName && !figures->firstProductName->isEmpty()) {
        top += 6;
        // The reading direction comes from the product name itself, not from the card's language,
        // so a name in the other script still reads correctly.
        OrderCardPiece product = textPiece(OrderCardPart::firstProduct, *figures->firstProductName, smallFont,
                                           m_look.text2, DataText::direction(*figures->firstProductName), width);
        product.box.moveTopLeft(QPointF(left, top));
        top += product.box.height();
        add(std::move(product));
    }

    top += 4;
    std::vector<OrderCardPiece> when;
    const qreal clockSide = 12;
    OrderCardPiece clock{OrderCardPart::clock, QRectF(0, 0, clockSide, clockSide), {}, {}, {}, m_look.text2, {},
                         OrderIcon::clock, {}, Qt::LeftToRight};
    when.push_back(clock);
    // The date gives up the clock's 12 pixels and the gap of 4, so even a date cut to the full
    // width stays on the clock's line.
    when.push_back(textPiece(OrderCardPart::date, Formatters::dateTime(order.createdAt), smallFont, m_look.text2,
                             Qt::LeftToRight, width - clockSide - 4));
    if (figures && figures->itemCount > 0) {
        // The count is cut, not rounded: 2.75 reads as 2.
        const int count = int(std::trunc(figures->itemCount));
        when.push_back(textPiece(OrderCardPart::itemCount, m_look.messages->items(count), sansFont(12, 500),
                                 m_look.text2, direction, width));
    }
    // The clock sits close to its date; the count keeps a wider gap.
    const qreal whenHeight = flow(when, left, width, top, 4, rowGap);
    // The third piece, when there is one, is the item count. Equal tops are taken to mean that it
    // shares the date's line, and 6 more pixels then widen the gap from 4 to 10. A count that
    // wrapped stays flush with the line start.
    if (when.size() > 2 && when[2].box.top() == when[1].box.top())
        when[2].box.translate(6, 0);
    top += whenHeight;
    for (OrderCardPiece &piece : when)
        add(std::move(piece));

    top += 6;
    std::vector<OrderCardPiece> payment;
    for (const OrderCardPill &pill :
         OrderCardBadges::paymentRow(order.orderAmount, order.paidAmount, english, m_look.brightness))
        payment.push_back(pillPiece(OrderCardPart::payment, pill, direction));
    top += flow(payment, left, width, top, 4, 4);
    for (OrderCardPiece &piece : payment)
        add(std::move(piece));

    // The button adds to the content height, so a measured cell has room for it only when the card
    // offers it.
    if (OrderSyncActions::offersRepair(order)) {
        top += 8;
        add(repairButton(left, top, width, standardButtonHeight));
        top += standardButtonHeight;
    }

    // The tallest of the three columns counts: the middle one, the amount with its profit, or the
    // tile.
    m_contentHeight = std::max({top, endBottom, top0 + standardTile}) - top0;
    const qreal slack = m_inner.height() - m_contentHeight;
    // A slack of 20 moves every piece down by 10, while a slack of 60 leaves them at the top. When
    // the content is taller than the card the slack is negative and nothing moves. The recorded
    // content height stays as it was.
    if (slack > 0 && slack <= centringSlack)
        shiftDown(slack / 2);
}

void OrderCardLayout::layoutCompact(const Order &order)
{
    const Qt::LayoutDirection direction = m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const qreal top0 = m_inner.top();
    const qreal width = m_inner.width();
    add(tile(order, compactTile, top0));

    OrderCardPiece sync =
        pillPiece(OrderCardPart::sync, OrderCardBadges::syncBadge(order.synced, !m_look.rtl, m_look.brightness), direction);
    // Tile and pill share the first line, so the pill is narrowed before it can run over the tile.
    const qreal syncWidth = std::min(sync.box.width(), std::max<qreal>(0, width - compactTile - badgeGap));
    sync.box = QRectF(m_inner.right() - syncWidth, top0 + (compactTile - sync.box.height()) / 2, syncWidth,
                      sync.box.height());
    add(std::move(sync));

    qreal top = top0 + compactTile + 8;
    const bool fullyReturned = order.returnStatus == u"full";
    QFont amountFont = sansFont(14, 800);
    // This arrangement has no return badge, so a full return is marked on the amount, its leading
    // text.
    amountFont.setStrikeOut(fullyReturned);
    OrderCardPiece amount = textPiece(OrderCardPart::amount, Formatters::amount(order.orderAmount), amountFont,
                                      fullyReturned ? m_look.error : m_look.text, Qt::LeftToRight, width);
    amount.box.moveTopLeft(QPointF(m_inner.left(), top));
    top += amount.box.height() + 2;
    add(std::move(amount));

    OrderCardPiece reference = textPiece(OrderCardPart::reference, OrderText::reference(order.id), sansFont(11, 600),
                                         m_look.text2, Qt::LeftToRight, width);
    reference.box.moveTopLeft(QPointF(m_inner.left(), top));
    top += reference.box.height() + 4;
    add(std::move(reference));

    OrderCardPiece status = statusPiece(order, m_look, direction);
    // The badge starts at its natural size and is narrowed when the column is smaller.
    status.box = QRectF(m_inner.left(), top, std::min(status.box.width(), width), status.box.height());
    top += status.box.height();
    add(std::move(status));

    if (OrderSyncActions::offersRepair(order)) {
        top += 6;
        add(repairButton(m_inner.left(), top, width, compactButtonHeight));
        top += compactButtonHeight;
    }
    // The parts stay at the top here; the centring of the standard arrangement is not applied.
    m_contentHeight = top - top0;
}

void OrderCardLayout::shiftDown(qreal dy)
{
    for (OrderCardPiece &piece : m_pieces)
        piece.box.translate(0, dy);
}

void OrderCardLayout::mirror()
{
    // Reflects each box about the card's vertical middle: in a card from 0 to 300, a box from 12
    // to 56 moves to 244 to 288. Only the position changes, so what lies inside a piece has to
    // choose its own side when painted.
    for (OrderCardPiece &piece : m_pieces)
        piece.box.moveLeft(m_card.left() + m_card.right() - piece.box.right());
}

void OrderCardLayout::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Content taller than the card must not spill into neighbouring cells.
    painter.setClipRect(m_card);
    // The painter's layout direction changes from piece to piece below, and Qt would swap left and
    // right with it. AlignAbsolute ties the sides to the card's direction instead.
    const Qt::Alignment start = Qt::AlignAbsolute | (m_look.rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignAbsolute | (m_look.rtl ? Qt::AlignLeft : Qt::AlignRight);
    for (const OrderCardPiece &piece : m_pieces) {
        switch (piece.part) {
        case OrderCardPart::paymentTile: {
            QPainterPath path;
            path.addRoundedRect(piece.box, tileRadius, tileRadius);
            painter.fillPath(path, piece.fill);
            // The icon takes half of the tile: 22 in a tile of 44, 16 in one of 32.
            const qreal side = std::round(piece.box.width() * 0.5);
            OrderIcons::paint(painter, *piece.icon,
                              QRectF(piece.box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                              piece.color);
            break;
        }
        case OrderCardPart::status:
            // The badge's paint call takes no direction argument, so the direction is set on the
            // painter beforehand.
            painter.setLayoutDirection(piece.direction);
            OrderStatusBadge::paint(painter, piece.box, piece.status, OrderStatusBadge::Size::small, *m_look.messages,
                                    m_look.brightness);
            break;
        case OrderCardPart::origin:
        case OrderCardPart::returned:
        case OrderCardPart::sync:
        case OrderCardPart::payment:
            // Pieces of these four parts are built by pillPiece, which fills in the pill, so it
            // can be dereferenced unchecked.
            OrderCardBadges::paintPill(painter, piece.box, *piece.pill, piece.direction);
            break;
        case OrderCardPart::clock:
        case OrderCardPart::profitIcon:
            OrderIcons::paint(painter, *piece.icon, piece.box, piece.color, 1.4);
            break;
        case OrderCardPart::repairButton: {
            // Moving in by half a pixel puts the one pixel outline on pixel centres and inside the
            // button's box.
            const QRectF box = piece.box.adjusted(0.5, 0.5, -0.5, -0.5);
            painter.setPen(QPen(AppColors::withOpacity(piece.color, 0.4), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, AppRadius::smallTile, AppRadius::smallTile);
            const bool rtl = m_look.rtl;
            // mirror moved only the button as a whole, so the icon's side is chosen here.
            const qreal iconLeft = rtl ? box.right() - buttonPadding - buttonIcon : box.left() + buttonPadding;
            const QRectF icon(iconLeft, box.center().y() - buttonIcon / 2, buttonIcon, buttonIcon);
            OrderIcons::paint(painter, *piece.icon, icon, piece.color, 1.5);
            // The label takes the room between the icon's gap and the padding on the opposite
            // side, the same width that repairButton elided it to, less the pixel lost to the
            // outline.
            const QRectF label = rtl ? QRectF(box.left() + buttonPadding, box.top(), icon.left() - 4 - box.left() - buttonPadding, box.height())
                                     : QRectF(icon.right() + 4, box.top(), box.right() - buttonPadding - icon.right() - 4, box.height());
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            // The Arabic label is set right-to-left even on an English card, while start still
            // aligns it next to the icon.
            painter.setLayoutDirection(Qt::RightToLeft);
            painter.drawText(label, int(Qt::AlignVCenter | Qt::TextSingleLine | start), piece.text);
            break;
        }
        default: {
            // In the standard arrangement the amount belongs to the end column and is aligned to
            // the outer edge; in the compact one it leads the column and begins at the start.
            const bool atEnd = piece.part == OrderCardPart::amount && m_standard;
            const bool profit = piece.part == OrderCardPart::profit;
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            painter.setLayoutDirection(piece.direction);
            // The extra pixel on each side keeps glyph edges from being clipped when positions are
            // rounded.
            painter.drawText(piece.box.adjusted(-1, 0, 1, 0),
                             int(Qt::AlignVCenter | Qt::TextSingleLine | (atEnd || profit ? end : start)), piece.text);
            break;
        }
        }
    }
    painter.restore();
}
