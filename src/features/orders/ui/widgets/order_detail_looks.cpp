/*
 * Turns an order's source and payment method into icons, accents and bilingual texts, and makes
 * the small text and rule widgets that the detail's views are built from. Everything is static and
 * holds no state. An icon travels as a variant from origin() or paymentIcon() to paintIcon(),
 * which sends it to the painter of its own set. The text helpers all go through text() and differ
 * just in the colour they set afterwards.
 */
#include "features/orders/ui/widgets/order_detail_looks.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QPainter>


namespace {
// A hairline in the theme's border colour, repainted when the theme changes.
class Rule : public QWidget
{
public:
    Rule(QWidget *parent, bool vertical) : QWidget(parent)
    {
        // One axis is fixed at a pixel; the other is left to the layout.
        if (vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint and not stored, so a repaint is enough to follow
        // the theme.
        painter.fillRect(rect(), AppTheme::of(this).mode.border);
    }
};
} // namespace

OrderDetailLooks::Origin OrderDetailLooks::origin(const QString &source)
{
    // Case is ignored: "POS_Web" gives the desktop icon in purple. An empty or unknown source ends
    // at the counter.
    const QString s = source.toLower();
    if (s == u"online_store" || s == u"online")
        return {OrderIcon::cloud, red, u"Server (online store)"_qs, u"السيرفر (متجر إلكتروني)"_qs,
                u"Server (online store)"_qs, u"السيرفر (متجر إلكتروني)"_qs};
    if (s == u"pos_mobile")
        return {OrderIcon::phone, blue, u"App · Mobile"_qs, u"التطبيق · جوال"_qs, u"App · Mobile"_qs,
                u"التطبيق · جوال"_qs};
    if (s == u"pos_web")
        return {OrderIcon::desktop, purple, u"App · Web"_qs, u"التطبيق · ويب"_qs, u"App · Web"_qs, u"التطبيق · ويب"_qs};
    return {OrderIcon::pointOfSale, teal, u"App · POS"_qs, u"التطبيق · نقطة بيع"_qs, u"App · POS terminal"_qs,
            u"التطبيق · نقطة بيع"_qs};
}

OrderDetailIcon OrderDetailLooks::paymentIcon(const QString &method)
{
    // Case counts here, unlike in origin(): "Cash" gets the receipt, as does an unknown or empty
    // method.
    if (method == u"cash")
        return OrderIcon::banknotes;
    if (method == u"card")
        return OrderIcon::creditCard;
    if (method == u"bank_transfer")
        return OrderIcon::bank;
    return OrderIcon::receipt;
}

void OrderDetailLooks::paintIcon(QPainter &painter, const OrderDetailIcon &icon, const QRectF &box,
                                 const QColor &color)
{
    if (const VIconData *line = std::get_if<VIconData>(&icon))
        VIcons::paint(painter, *line, box, color);
    else
        OrderIcons::paint(painter, std::get<OrderIcon>(icon), box, color);
}

QString OrderDetailLooks::pick(const QWidget *view, const QString &english, const QString &arabic)
{
    return ResponsiveContext::localized(view, english, arabic);
}

bool OrderDetailLooks::english(const QWidget *view)
{
    return !ResponsiveContext::isRtl(view);
}

VText *OrderDetailLooks::text(const QString &value, const AppTypeMetrics &metrics, QWidget *parent, int weight)
{
    AppTextStyle style = AppTextStyle::fromMetrics(metrics, {});
    // A weight of 0 means the type step keeps its own weight.
    if (weight)
        style = style.withWeight(weight);
    return new VText(value, style, parent);
}

VText *OrderDetailLooks::coloured(const QString &value, const AppTypeMetrics &metrics, const QColor &color,
                                  QWidget *parent, int weight)
{
    VText *t = text(value, metrics, parent, weight);
    // The same colour for light and dark, so the text does not change with the theme.
    t->setThemedColor(color, color);
    return t;
}

VText *OrderDetailLooks::muted(const QString &value, const AppTypeMetrics &metrics, QWidget *parent, int weight)
{
    VText *t = text(value, metrics, parent, weight);
    // Both themes' colours are handed over at once, so the text has the right one for either
    // brightness.
    t->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    return t;
}

QWidget *OrderDetailLooks::rule(QWidget *parent, bool vertical)
{
    return new Rule(parent, vertical);
}
