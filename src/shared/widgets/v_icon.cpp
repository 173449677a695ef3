/*
 * Offers the line icons in three forms: a widget, a QIcon and a pixmap, all of which end in
 * VIcons::paint(). The widget works out its colour at each paint, so an inherited colour is never
 * stored in it. The QIcon keeps its colours in an engine and draws on request, while the pixmap is
 * drawn once at a fixed size.
 */
#include "shared/widgets/v_icon.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>

namespace {

// Draws the icon whenever QIcon asks, so there is no stored bitmap to scale up.
class VIconEngine : public QIconEngine
{
public:
    VIconEngine(VIconData icon, QColor color, QColor disabledColor, qreal strokeWidth)
        : m_icon(icon), m_color(color), m_disabledColor(disabledColor), m_strokeWidth(strokeWidth)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        // The icon stays square and centred in an oblong rectangle: in 40 by 24 it takes the 24 by
        // 24 square starting at x = 8.
        const qreal edge = std::min(rect.width(), rect.height());
        QRectF box(0, 0, edge, edge);
        box.moveCenter(QRectF(rect).center());
        // Only the disabled mode changes the colour; active and selected look like normal, and the
        // on/off state is ignored.
        VIcons::paint(*painter, m_icon, box, mode == QIcon::Disabled ? m_disabledColor : m_color, m_strokeWidth);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` counts as logical here: 16 by 16 at scale 2 allocates 32 by 32 pixels, and the
        // ratio set below lets paint() go on working in 0 to 16.
        QPixmap pm(size * scale);
        pm.fill(Qt::transparent);
        pm.setDevicePixelRatio(scale);
        QPainter painter(&pm);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new VIconEngine(*this); }
    QString key() const override { return QStringLiteral("VIconEngine"); }

private:
    VIconData m_icon;
    QColor m_color;
    QColor m_disabledColor;
    qreal m_strokeWidth;
};

} // namespace

VIcon::VIcon(VIconData icon, int size, QWidget *parent) : QWidget(parent), m_icon(icon), m_size(size)
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget underneath, so an icon placed on a button does not
    // swallow its clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

VIcon::VIcon(VIconData icon, int size, const QColor &color, QWidget *parent) : VIcon(icon, size, parent)
{
    m_color = color;
}

void VIcon::setIcon(VIconData icon)
{
    assign(m_icon, icon);
}

void VIcon::setIconSize(int size)
{
    if (assign(m_size, size))
        setFixedSize(size, size);
}

// An empty optional returns the icon to the ambient colour.
void VIcon::setColor(const std::optional<QColor> &color)
{
    assign(m_color, color);
}

void VIcon::setStrokeWidth(qreal width)
{
    assign(m_strokeWidth, width);
}

// The search starts at `widget` itself. A property that is unset or holds an invalid colour does
// not end it; the next ancestor is tried. A null widget goes straight to the application's
// property.
QColor VIcon::ambientColor(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(AppTheme::iconColorProperty);
        if (value.canConvert<QColor>() && value.value<QColor>().isValid())
            return value.value<QColor>();
    }
    if (qApp) {
        const QVariant value = qApp->property(AppTheme::iconColorProperty);
        if (value.canConvert<QColor>() && value.value<QColor>().isValid())
            return value.value<QColor>();
    }
    return AppColors::black;
}

QColor VIcon::resolvedColor() const
{
    return m_color ? *m_color : ambientColor(this);
}

void VIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VIcons::paint(painter, m_icon, QRectF(0, 0, m_size, m_size), resolvedColor(), m_strokeWidth);
}

void VIcon::changeEvent(QEvent *event)
{
    // A theme switch reaches every widget as a palette change; the ambient colour may follow it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        update();
    QWidget::changeEvent(event);
}

QIcon VIcon::toIcon(VIconData icon, const QColor &color, const std::optional<QColor> &disabledColor, qreal strokeWidth)
{
    // Half of the colour's own alpha, not a flat 0.5: a colour at 0.8 is disabled at 0.4.
    const QColor disabled = disabledColor.value_or(AppColors::withOpacity(color, color.alphaF() * 0.5));
    // The QIcon takes ownership of the engine.
    return QIcon(new VIconEngine(icon, color, disabled, strokeWidth));
}

QPixmap VIcon::toPixmap(VIconData icon, int size, const QColor &color, qreal devicePixelRatio, qreal strokeWidth)
{
    QPixmap pm(QSize(size, size) * devicePixelRatio);
    // A new pixmap holds undefined pixels until it is filled.
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pm);
    VIcons::paint(painter, icon, QRectF(0, 0, size, size), color, strokeWidth);
    return pm;
}
