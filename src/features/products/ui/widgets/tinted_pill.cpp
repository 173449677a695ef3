/*
 * Paints a label, and an icon if one is set, in one colour over a faint band of it. sizeHint and
 * paintEvent both work from m_look, font() and iconGap, so a change to the spacing in one must be
 * made in the other.
 */
#include "features/products/ui/widgets/tinted_pill.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int iconGap = 3;
} // namespace

TintedPill::TintedPill(const QString &text, const QColor &color, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TintedPill::setIcon(std::optional<VIconData> icon)
{
    m_icon = icon;
    // The fixed size policy takes the hint as the size, so the layout must be told that it
    // changed.
    updateGeometry();
    update();
}

void TintedPill::setLook(const Look &look)
{
    m_look = look;
    updateGeometry();
    update();
}

QFont TintedPill::font() const
{
    return (m_look.mono ? AppTextStyle::mono(m_look.fontSize, m_look.weight)
                        : AppTextStyle::sans(m_look.fontSize, m_look.weight))
        .font();
}

QSize TintedPill::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal iconWidth = m_icon ? m_look.fontSize + iconGap : 0;
    // Rounded up before the padding is added: text 40.2 wide with an icon at font size 12 gives
    // 40.2 + 15, so 56, and 20 of padding makes 76.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + iconWidth)) + 2 * m_look.paddingX,
                 int(std::ceil(metrics.height())) + 2 * m_look.paddingY);
}

void TintedPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor band = m_color;
    band.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(band);
    // Capped at half the height: radius 20 on a pill 24 high becomes 12, a half circle at each
    // end.
    const qreal radius = std::min<qreal>(m_look.radius, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), radius, radius);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF content = QRectF(rect()).adjusted(m_look.paddingX, 0, -m_look.paddingX, 0);
    if (m_icon) {
        const int edge = int(m_look.fontSize);
        const qreal x = rtl ? content.right() - edge : content.left();
        const QPixmap glyph = VIcon::toPixmap(*m_icon, edge, m_color, devicePixelRatioF());
        p.drawPixmap(QPointF(x, (height() - edge) / 2.0), glyph);
        // The icon and its gap are cut from the side the text starts at.
        content = rtl ? content.adjusted(0, 0, -(edge + iconGap), 0) : content.adjusted(edge + iconGap, 0, 0, 0);
    }
    p.setPen(m_color);
    p.setFont(font());
    p.drawText(content, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
}
