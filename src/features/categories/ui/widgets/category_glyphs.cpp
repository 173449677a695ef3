#include "features/categories/ui/widgets/category_glyphs.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// On the icons' 24-unit grid: a tab on the top left, the body below it.
void paintFolder(QPainter &p, const QRectF &box, const QColor &color)
{
    const qreal unit = box.width() / 24.0;
    QPainterPath path;
    path.moveTo(3, 7);
    path.lineTo(3, 17.5);
    path.quadTo(3, 19, 4.5, 19);
    path.lineTo(19.5, 19);
    path.quadTo(21, 19, 21, 17.5);
    path.lineTo(21, 9.5);
    path.quadTo(21, 8, 19.5, 8);
    path.lineTo(12, 8);
    path.lineTo(10, 5);
    path.lineTo(4.5, 5);
    path.quadTo(3, 5, 3, 6.5);
    path.closeSubpath();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    p.scale(unit, unit);
    QPen pen(color, AppStroke::icon / unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}
} // namespace

CategoryFolderGlyph::CategoryFolderGlyph(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QIcon CategoryFolderGlyph::icon(const QColor &color)
{
    QIcon icon;
    for (int edge : {16, 20, 24, 32, 48}) {
        QPixmap pixmap(edge * 2, edge * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintFolder(p, QRectF(0, 0, edge, edge), color);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString CategoryFolderGlyph::displayName(const QWidget *context, const Category &category)
{
    if (ResponsiveContext::isRtl(context) && category.nameAr && !category.nameAr->trimmed().isEmpty())
        return *category.nameAr;
    return category.name;
}

void CategoryFolderGlyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFolder(p, QRectF(0, 0, m_size, m_size), AppTheme::of(this).colorScheme.primary);
}

void CategoryFolderGlyph::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}
