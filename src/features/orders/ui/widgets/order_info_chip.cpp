/*
 * Measures and paints a pill by hand, with no child widgets. sizeHint() and paintEvent() share the
 * padding, icon and gap constants and labelFont(), and must go on doing so, or the label would no
 * longer fit the space reserved for it. Colours and direction are resolved at paint time, so
 * changeEvent() need only ask for a repaint.
 */
#include "features/orders/ui/widgets/order_info_chip.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal chipPaddingX = 10;
constexpr qreal chipPaddingY = 5;
constexpr qreal chipIconEdge = 13;
constexpr qreal chipIconGap = 5;
constexpr qreal chipFontSize = 11.5;
} // namespace

OrderInfoChip::OrderInfoChip(OrderDetailIcon icon, const QString &label, const QColor &accent, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_accent(accent)
{
    // The label is painted and not a child widget, so assistive tools get it from here.
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont OrderInfoChip::labelFont() const
{
    return AppTextStyle::sans(chipFontSize, 700).font();
}

QSize OrderInfoChip::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    // Rounded up so that a fraction of a pixel is not lost: an advance of 40.2 counts as 41,
    // making the content 13 + 5 + 41 = 59 wide before padding.
    const qreal text = std::ceil(metrics.horizontalAdvance(m_label));
    const qreal content = chipIconEdge + chipIconGap + text;
    return VPill::sizeFor({content, std::max(chipIconEdge, metrics.height())}, chipPaddingX, chipPaddingY);
}

void OrderInfoChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StatusColors::Pair colours = StatusColors::resolve(m_accent, AppTheme::brightnessOf(this));
    const QRectF box(rect());
    VPill::paint(painter, box, colours.background);
    const QRectF content = VPill::contentBox(box, chipPaddingX, chipPaddingY);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With content from 10 to 69, the icon starts at 10 left-to-right and at 69 - 13 = 56
    // right-to-left; the text takes the other 41, from 28 or from 10, with the gap of 5 between
    // them.
    const qreal iconLeft = rtl ? content.right() - chipIconEdge : content.left();
    const QRectF iconBox(iconLeft, content.center().y() - chipIconEdge / 2, chipIconEdge, chipIconEdge);
    OrderDetailLooks::paintIcon(painter, m_icon, iconBox, colours.foreground);
    const QRectF textBox = rtl ? QRectF(content.left(), content.top(), content.width() - chipIconEdge - chipIconGap,
                                        content.height())
                               : QRectF(content.left() + chipIconEdge + chipIconGap, content.top(),
                                        content.width() - chipIconEdge - chipIconGap, content.height());
    VPill::paintLabel(painter, textBox, m_label, labelFont(), colours.foreground,
                      rtl ? Qt::RightToLeft : Qt::LeftToRight, Qt::AlignLeading | Qt::AlignVCenter);
}

void OrderInfoChip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A repaint is enough: neither the colours nor the direction enter into the size.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
