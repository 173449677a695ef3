/*
 * Draws a number in a pill sized to its digits. Measuring and painting share labelFont() and the
 * paddings, so the text is drawn in the box it was measured for.
 */
#include "features/categories/ui/widgets/category_count_pill.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr qreal paddingX = 8;
constexpr qreal paddingY = 2;
} // namespace

CategoryCountPill::CategoryCountPill(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CategoryCountPill::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    // The size policy is fixed, so the width follows sizeHint() alone and the layout must be told
    // to ask again, as from 9 to 10.
    updateGeometry();
    update();
}

QFont CategoryCountPill::labelFont() const
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
}

QSize CategoryCountPill::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // The lower bound keeps content plus both side paddings at least as wide as the text is high:
    // at height 20 it is 20 - 16 = 4, so a digit 7 wide still decides.
    const QSizeF content(std::max(metrics.horizontalAdvance(QString::number(m_count)), metrics.height() - 2 * paddingX),
                         metrics.height());
    return VPill::sizeFor(content, paddingX, paddingY);
}

void CategoryCountPill::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    VPill::paint(p, box, theme.colorScheme.primary);
    VPill::paintLabel(p, VPill::contentBox(box, paddingX, paddingY), QString::number(m_count), labelFont(),
                      theme.colorScheme.onPrimary, layoutDirection(), Qt::AlignCenter);
}

void CategoryCountPill::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        update();
}
