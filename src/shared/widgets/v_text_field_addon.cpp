/*
 * Paints a fixed-size tag of one centred line of text on a rounded fill. The size follows from the
 * text and its font, so a new text needs both a new layout pass and a repaint. Colours are picked
 * while painting, so a theme change needs the repaint alone.
 */
#include "shared/widgets/v_text_field_addon.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal fontSize = 11;
constexpr qreal lineHeight = 1.5;
constexpr qreal radius = 6;
constexpr qreal addonPaddingX = 8;
constexpr qreal addonPaddingY = 3;
// Room left free on both sides of the tag, so it never touches the text or the outline.
constexpr qreal marginX = 6;
} // namespace

VTextFieldAddon::VTextFieldAddon(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("textFieldAddon"));
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VTextFieldAddon::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The fixed size policy makes layouts follow sizeHint(), which has just changed with the text.
    updateGeometry();
    update();
}

QFont VTextFieldAddon::textFont() const
{
    return AppTextStyle::sans(fontSize, 400).font();
}

QSize VTextFieldAddon::sizeHint() const
{
    const QFontMetricsF metrics(textFont());
    // The line is at least 11 * 1.5 = 16.5 px; with 3 px above and below that gives 22.5, rounded
    // up to 23.
    const qreal line = std::max(metrics.height(), fontSize * lineHeight);
    return {int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * addonPaddingX + 2 * marginX)),
            int(std::ceil(line + 2 * addonPaddingY))};
}

void VTextFieldAddon::paintEvent(QPaintEvent *)
{
    const Brightness brightness = AppTheme::brightnessOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves out the same side margins that sizeHint() added.
    const QRectF tag = QRectF(rect()).adjusted(marginX, 0, -marginX, 0);
    QPainterPath shape;
    shape.addRoundedRect(tag, radius, radius);
    painter.fillPath(shape, AppColors::pick(brightness, AppColors::paper, AppColors::darkCard));
    painter.setFont(textFont());
    painter.setPen(AppColors::muted);
    painter.drawText(tag, Qt::AlignCenter | Qt::TextSingleLine, m_text);
}

void VTextFieldAddon::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}
