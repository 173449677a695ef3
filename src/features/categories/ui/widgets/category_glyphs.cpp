/*
 * Paints the themed folder drawing that starts a category row and picks the name a category is
 * shown by. The widget and icon() use the same vector drawing, so rows, buttons and fields match.
 */
#include "features/categories/ui/widgets/category_glyphs.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QPainter>

CategoryFolderGlyph::CategoryFolderGlyph(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    // Presses on the folder fall through to the widget beneath, so it leaves no dead spot in a
    // tappable row.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QIcon CategoryFolderGlyph::icon(const QColor &color)
{
    return VIcon::toIcon(VIcons::folder, color);
}

QString CategoryFolderGlyph::displayName(const QWidget *context, const Category &category)
{
    // An Arabic name made only of spaces counts as missing and falls back to the plain name.
    if (ResponsiveContext::isRtl(context) && category.nameAr && !category.nameAr->trimmed().isEmpty())
        return *category.nameAr;
    return category.name;
}

void CategoryFolderGlyph::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    VIcons::paint(p, VIcons::folder, QRectF(0, 0, m_size, m_size), AppTheme::of(this).colorScheme.primary);
}

void CategoryFolderGlyph::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colour is looked up at paint time, so a repaint is all a palette change needs.
    if (event->type() == QEvent::PaletteChange)
        update();
}
