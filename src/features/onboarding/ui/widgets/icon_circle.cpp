#include "features/onboarding/ui/widgets/icon_circle.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace {
// The page pictures are large; a line as thin as a 20-pixel icon's would look faint.
constexpr qreal pictureStroke = 3.2;
} // namespace

IconCircle::IconCircle(OnboardingIcon icon, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color)
{
    setFixedSize(diameter, diameter);
}

void IconCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(m_color, discOpacity));
    painter.drawEllipse(QRectF(0, 0, diameter, diameter));
    const qreal inset = (diameter - iconSize) / 2.0;
    OnboardingIcons::paint(painter, m_icon, QRectF(inset, inset, iconSize, iconSize), m_color, pictureStroke);
}
