/*
 * Draws two icons in black on transparent pixmaps and hands them out as QIcons. Both go through
 * render(), which prepares the painter and passes the drawing code its box. Each icon is built on
 * the first call and kept in a function static, and as QPixmap needs a running QGuiApplication,
 * neither function may be called before one exists.
 */
#include "features/auth/ui/widgets/login_icons.h"

#include "features/onboarding/ui/widgets/onboarding_icons.h"
#include "shared/widgets/v_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// Large enough that the components only ever scale it down.
constexpr int pixmapEdge = 64;

template <class Draw> QIcon render(Draw draw)
{
    QPixmap pixmap(pixmapEdge, pixmapEdge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(0, 0, pixmapEdge, pixmapEdge));
    // The painter has to let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

QIcon LoginIcons::server()
{
    static const QIcon icon = render([](QPainter &painter, const QRectF &box) {
        const qreal unit = box.width() / VIcons::grid;
        painter.scale(unit, unit);
        // The scale above applies to the pen too: AppStroke::icon * grid / 18 units times 64 /
        // grid gives AppStroke::icon * 64 / 18 pixels, the same width language() asks for.
        QPen pen(Qt::black, AppStroke::icon * VIcons::grid / 18.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(3.5, 4, 17, 6.5), 1.6, 1.6);
        painter.drawRoundedRect(QRectF(3.5, 13.5, 17, 6.5), 1.6, 1.6);
        // With no pen, the dots keep their radius of 1.1 instead of growing by half a stroke.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        // Centred in the upper box: 4 + 6.5 / 2 = 7.25. The lower one gives 13.5 + 3.25 = 16.75.
        painter.drawEllipse(QPointF(7.5, 7.25), 1.1, 1.1);
        painter.drawEllipse(QPointF(7.5, 16.75), 1.1, 1.1);
    });
    return icon;
}

QIcon LoginIcons::language()
{
    static const QIcon icon = render([](QPainter &painter, const QRectF &box) {
        OnboardingIcons::paint(painter, OnboardingIcon::globe, box, Qt::black, AppStroke::icon * box.width() / 18.0);
    });
    return icon;
}
