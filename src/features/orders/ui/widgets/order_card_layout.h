#pragma once

#include "core/theme/app_colors.h"
#include "features/orders/ui/widgets/order_card_badges.h"
#include "features/orders/ui/widgets/order_icons.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class AppLocalizations;
class QPainter;
class QWidget;
struct Order;
struct OrderFigures;

// The parts of an order card, in the order they are laid out.
enum class OrderCardPart {
    paymentTile,
    reference,
    status,
    origin,
    returned,
    sync,
    firstProduct,
    clock,
    date,
    itemCount,
    payment,
    repairButton,
    amount,
    profitIcon,
    profit,
};

// One placed part of a card: where it goes and what it shows.
struct OrderCardPiece
{
    OrderCardPart part;
    QRectF box;
    // What it reads; the status pill's shared label, the stored status in `status`.
    QString text;
    QString status;
    QFont font;
    // Text, icon or outline colour, and the fill behind (a tile, a pill).
    QColor color;
    QColor fill;
    std::optional<OrderIcon> icon;
    std::optional<OrderCardPill> pill;
    // Text of the card's own language runs in its direction; figures always left to right.
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// Where a card's parts go inside its frame, worked out once per paint or click, so what is drawn
// and what a click hits always agree. Boxes are laid out from the start edge and mirrored in a
// right-to-left layout.
class OrderCardLayout
{
public:
    // The colours, the language and the direction the card is drawn in.
    struct Look
    {
        bool rtl = false;
        Brightness brightness = Brightness::Light;
        const AppLocalizations *messages = nullptr;
        QColor text;
        QColor text2;
        QColor error;

        static Look of(const QWidget *widget);
    };

    // Cards narrower than this show the compact layout.
    static constexpr double standardMinWidth = 240;
    static bool usesStandardLayout(double cardWidth) { return !(cardWidth < standardMinWidth); }
    // The room between the frame and the parts.
    static qreal padding(bool standard) { return standard ? 12 : 10; }

    // `figures` is null while the row's lines are still being read: the figures then show nothing.
    OrderCardLayout(const QRectF &card, const Order &order, const OrderFigures *figures, const Look &look);

    bool isStandard() const { return m_standard; }
    const std::vector<OrderCardPiece> &pieces() const { return m_pieces; }
    const OrderCardPiece *find(OrderCardPart part) const;
    std::vector<const OrderCardPiece *> findAll(OrderCardPart part) const;
    // The height the parts take from the top padding to the bottom one.
    qreal contentHeight() const { return m_contentHeight; }

    void paint(QPainter &painter) const;

    // The repair button's caption, Arabic whatever the interface language.
    static QString repairLabel();

private:
    void layoutStandard(const Order &order, const OrderFigures *figures);
    void layoutCompact(const Order &order);
    void add(OrderCardPiece piece);
    void mirror();
    void shiftDown(qreal dy);
    OrderCardPiece tile(const Order &order, qreal side, qreal top) const;
    OrderCardPiece repairButton(qreal left, qreal top, qreal maxWidth, qreal height) const;

    QRectF m_card;
    QRectF m_inner;
    Look m_look;
    bool m_standard;
    qreal m_contentHeight = 0;
    std::vector<OrderCardPiece> m_pieces;
};
