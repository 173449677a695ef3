/*
 * Draws a pill-shaped button whose look is blended from one number, m_progress. setSelected
 * changes the logical state at once and lets the animation carry m_progress after it, each step
 * asking for a repaint. A click changes nothing by itself: the owner has to call setSelected.
 */
#include "features/accounts/ui/widgets/account_filter_chip.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

AccountFilterChip::AccountFilterChip(const QString &label, std::optional<QColor> color, QWidget *parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_fade(new QVariantAnimation(this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_fade->setDuration(200);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void AccountFilterChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_fade->stop();
    // A hidden chip takes its final look at once; the fade is stopped before this so that it
    // cannot overwrite the value.
    if (!isVisible()) {
        m_progress = selected ? 1 : 0;
        update();
        return;
    }
    // Starting from the current progress avoids a jump when a fade is reversed: deselected at 0.4,
    // it runs from 0.4 to 0.
    m_fade->setStartValue(m_progress);
    m_fade->setEndValue(selected ? 1.0 : 0.0);
    m_fade->start();
}

QColor AccountFilterChip::tint() const
{
    return m_color.value_or(AppTheme::of(this).colorScheme.primary);
}

QSize AccountFilterChip::sizeHint() const
{
    // Measured at the selected weight, so the chip keeps its width when its label turns semi-bold.
    const QFontMetrics metrics(AppTextStyle::sans(13, 600).font());
    return {metrics.horizontalAdvance(text()) + 28, 34};
}

void AccountFilterChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    const QColor colour = tint();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = AppColors::lerp(theme.mode.surface, AppColors::withOpacity(colour, 0.15), m_progress);
    const QColor border = AppColors::lerp(AppColors::withOpacity(theme.colorScheme.outline, 0.3), colour, m_progress);
    const qreal width = 1.0 + 0.5 * m_progress;
    // The pen is centred on the outline, so a 1.5 border needs an inset of 0.75 to stay inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(border, width));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(AppColors::lerp(theme.mode.text, colour, m_progress));
    painter.setFont(AppTextStyle::sans(13, m_selected ? 600 : 400).font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
