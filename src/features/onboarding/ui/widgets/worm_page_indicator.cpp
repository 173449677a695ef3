/*
 * Paints a row of resting dots and one stretched dot over them. setPosition() stores the
 * fractional page and asks for a repaint, wormSpan() turns it into an extent, and paintEvent()
 * places that extent in the widget. Distances run along the reading direction until the painting
 * mirrors them.
 */
#include "features/onboarding/ui/widgets/worm_page_indicator.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

WormPageIndicator::WormPageIndicator(int count, QWidget *parent) : QWidget(parent), m_count(std::max(0, count))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WormPageIndicator::setPosition(qreal position)
{
    position = std::clamp(position, 0.0, qreal(std::max(0, m_count - 1)));
    if (position == m_position)
        return;
    m_position = position;
    update();
}

QSize WormPageIndicator::sizeHint() const
{
    // Four dots take 4 * 8 + 3 * 12 = 68 pixels; no dots take none.
    const qreal width = m_count * dotSize + std::max(0, m_count - 1) * spacing;
    return {int(std::ceil(width)), int(dotSize)};
}

std::pair<qreal, qreal> WormPageIndicator::wormSpan() const
{
    // A step is 20 pixels. Position 1.25 gives the span 20 to 38, and 1.75 gives 30 to 48. At 1.5
    // the two formulas meet at 20 to 48, so the worm does not jump.
    const qreal step = dotSize + spacing;
    const qreal below = std::floor(m_position);
    const qreal part = m_position - below;
    const qreal start = below * step;
    // First half: the front reaches out to the next dot; second half: the back catches up.
    if (part < 0.5)
        return {start, start + dotSize + part * 2 * step};
    return {start + (part - 0.5) * 2 * step, start + step + dotSize};
}

void WormPageIndicator::paintEvent(QPaintEvent *)
{
    if (m_count == 0)
        return;
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal total = sizeHint().width();
    const qreal left = (width() - total) / 2;
    const qreal top = (height() - dotSize) / 2;
    // Spans are measured from the leading edge; a right-to-left layout reads them from the right.
    auto box = [&](qreal from, qreal to) {
        // With a total of 68, the first dot's span 0 to 8 begins at left + 60 when read from the
        // right.
        const qreal x = isRightToLeft() ? left + total - to : left + from;
        return QRectF(x, top, to - from, dotSize);
    };
    const qreal radius = dotSize / 2;
    // The dark theme's outline is already faint on its paper; thinned further the dots vanish.
    painter.setBrush(theme.isDark() ? theme.colorScheme.outline
                                    : AppColors::withOpacity(theme.colorScheme.outline, restOpacity));
    for (int i = 0; i < m_count; ++i) {
        const qreal from = i * (dotSize + spacing);
        painter.drawRoundedRect(box(from, from + dotSize), radius, radius);
    }
    // The worm is painted last so that it covers the resting dots beneath it.
    const auto [from, to] = wormSpan();
    painter.setBrush(theme.colorScheme.primary);
    painter.drawRoundedRect(box(from, to), radius, radius);
}

void WormPageIndicator::changeEvent(QEvent *event)
{
    // Colours and direction are read while painting, so a repaint is enough to follow either
    // change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
