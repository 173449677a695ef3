#pragma once

#include "core/theme/app_colors.h"
#include "features/orders/ui/widgets/order_icons.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRectF;

// One small pill of the order card: an icon before bold text on a tinted ground.
struct OrderCardPill
{
    QString text;
    OrderIcon icon;
    QColor background;
    QColor foreground;
    qreal fontSize;

    bool operator==(const OrderCardPill &) const = default;
};

// What the order card's badges say and how they look: where the sale came from, whether it was
// returned, whether it reached the server and how far it is paid. Their texts are the card's own
// pairs (English only when `english`), except the return badge, which reads Arabic in both
// languages.
class OrderCardBadges
{
public:
    // Money left to pay within this is no money left.
    static constexpr double paymentTolerance = 0.01;

    // The payment method as stored, compared exactly: "cash", "card", "bank_transfer", else a receipt.
    static OrderIcon paymentIcon(const QString &paymentMethod);
    // The colour of the sale's origin (the payment tile), by the lower-cased source.
    static QColor sourceColor(const QString &source);

    // By the synced flag alone; the server id plays no part.
    static OrderCardPill syncBadge(bool synced, bool english, Brightness brightness);
    static OrderCardPill originBadge(const QString &source, bool english, Brightness brightness);
    // Only for a return status of exactly "full" or "partial": the test is case-sensitive.
    static std::optional<OrderCardPill> returnBadge(const QString &returnStatus);
    // One pill when fully paid or not paid at all, two when partly paid.
    static std::vector<OrderCardPill> paymentRow(double total, double paid, bool english, Brightness brightness);

    static QSize pillSize(const OrderCardPill &pill);
    static void paintPill(QPainter &painter, const QRectF &box, const OrderCardPill &pill, Qt::LayoutDirection direction);
};
