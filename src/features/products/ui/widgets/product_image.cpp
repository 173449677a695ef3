/*
 * Paints a square picture, or a tinted icon as long as there is none. A picture already in the
 * loader's cache is there for the first paint; otherwise a coroutine loads it and asks for a
 * repaint. A blank address or a failed load simply leaves the icon.
 */
#include "features/products/ui/widgets/product_image.h"

#include "core/api/image_loader.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

ProductImage::ProductImage(ImageLoader &loader, const std::optional<QString> &address, int edge, qreal radius,
                           VIconData fallback, QWidget *parent)
    : QWidget(parent), m_loader(loader), m_radius(radius), m_fallback(fallback)
{
    setObjectName(QStringLiteral("productImage"));
    setFixedSize(edge, edge);
    if (!address || address->trimmed().isEmpty())
        return;
    if (auto cached = loader.cached(*address))
        m_picture = *cached;
    else
        fetch(address->trimmed());
}

QCoro::Task<void> ProductImage::fetch(QString address)
{
    QPointer<ProductImage> self(this);
    ImageLoader &loader = m_loader;
    auto loaded = loader.load(address);
    // The widget may be destroyed during this wait, so the guarded pointer is tested before any
    // member is used.
    const std::optional<QImage> picture = co_await loaded;
    if (!self || !picture)
        co_return;
    m_picture = *picture;
    update();
}

void ProductImage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    if (!m_picture.isNull()) {
        // Cropped to fill: the shorter side spans the square.
        const QSizeF source = m_picture.size();
        // The larger ratio fills both sides: a 200 by 100 picture in a square of 50 gets scale
        // 0.5, is drawn 100 by 50 at x -25, and the clip cuts the overhang.
        const qreal scale = std::max(width() / source.width(), height() / source.height());
        const QSizeF drawn = source * scale;
        p.drawImage(QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn), m_picture);
        return;
    }
    const AppTheme &theme = AppTheme::of(this);
    QColor fill = theme.colorScheme.primary;
    fill.setAlphaF(0.08);
    p.fillRect(rect(), fill);
    // Two fifths of the edge but at least 12: an edge of 44 gives 17, an edge of 20 gives 12.
    const int iconEdge = std::max(12, width() * 2 / 5);
    const QPixmap glyph = VIcon::toPixmap(m_fallback, iconEdge, theme.colorScheme.primary, devicePixelRatioF());
    p.drawPixmap(QPointF((width() - iconEdge) / 2.0, (height() - iconEdge) / 2.0), glyph);
}
