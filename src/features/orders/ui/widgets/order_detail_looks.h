#pragma once

#include "core/theme/design_constants.h"
#include "core/theme/app_colors.h"
#include "features/orders/ui/widgets/order_icons.h"
#include "features/orders/ui/widgets/order_tones.h"
#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QString>

#include <variant>

class QPainter;
class QRectF;
class QWidget;
class VText;

// A picture of the detail: one of the line set, or one of the order screens' own.
using OrderDetailIcon = std::variant<VIconData, OrderIcon>;

// The tones, texts and small pieces the order detail and the refund screen share.
class OrderDetailLooks
{
public:
    // The four accents the detail tints its chips, pills and figures with.
    static constexpr QColor teal = AppColors::accent;  // 0xFF0E8C7C
    static constexpr QColor red = AppColors::danger;   // 0xFFB4503B
    static constexpr QColor blue = AppColors::info;    // 0xFF3D6FA8
    static constexpr QColor purple = OrderTones::purple; // 0xFF6B5B8F
    // The band under the items table's header in the light theme.
    static constexpr QColor lightHeaderBand = app_colors_detail::argb(0xFFF9FAFB);

    // Where an order came from, by its source lower-cased: online store, phone, web, else the
    // counter.
    struct Origin
    {
        OrderDetailIcon icon;
        QColor accent;
        QString chipEnglish, chipArabic;
        // The order info card names the counter "App · POS terminal" in English.
        QString rowEnglish, rowArabic;
    };
    static Origin origin(const QString &source);

    // The icon of a payment method, compared exactly.
    static OrderDetailIcon paymentIcon(const QString &method);
    static void paintIcon(QPainter &painter, const OrderDetailIcon &icon, const QRectF &box, const QColor &color);

    // The English text in a left-to-right view, the Arabic one otherwise.
    static QString pick(const QWidget *view, const QString &english, const QString &arabic);
    static bool english(const QWidget *view);

    // A line of plain text in a step of the type scale, in the theme's text colour or in `color`.
    static VText *text(const QString &value, const AppTypeMetrics &metrics, QWidget *parent, int weight = 0);
    static VText *coloured(const QString &value, const AppTypeMetrics &metrics, const QColor &color, QWidget *parent,
                           int weight = 0);
    // The theme's secondary text colour, for captions.
    static VText *muted(const QString &value, const AppTypeMetrics &metrics, QWidget *parent, int weight = 0);
    // A thin rule across the width (or a vertical one, `vertical`) in the border colour.
    static QWidget *rule(QWidget *parent, bool vertical = false);
};
