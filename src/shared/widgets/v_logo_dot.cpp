/*
 * Paints a letter centred on a rounded square, with both colours chosen by tone. Corner radius,
 * letter size and letter spacing all derive from the edge length, so the drawing scales with it.
 * The setters store the new value and request a repaint.
 */
#include "shared/widgets/v_logo_dot.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int letterWeight = 900;
} // namespace

VLogoDot::VLogoDot(int edge, VLogoTone tone, const QString &letter, QWidget *parent)
    : QWidget(parent), m_edge(edge), m_tone(tone), m_letter(letter)
{
    setFixedSize(edge, edge);
    // The letter is only painted, so assistive technology learns it from the accessible name.
    setAccessibleName(letter);
}

VLogoDot::Colors VLogoDot::colorsOf(VLogoTone tone)
{
    switch (tone) {
    case VLogoTone::ink:
        return {AppColors::ink, AppColors::white};
    case VLogoTone::accent:
        return {AppColors::accent, AppColors::white};
    case VLogoTone::paper:
        return {AppColors::paper2, AppColors::ink};
    case VLogoTone::white:
        return {AppColors::white, AppColors::ink};
    }
    // Reached only by a value outside the four tones, which gets the accent colours.
    return {AppColors::accent, AppColors::white};
}

QString VLogoDot::toneName(VLogoTone tone)
{
    static const char *const names[] = {"ink", "accent", "paper", "white"};
    // Indexed by the tone's numeric value, so the names must stay in the enum's order, with one
    // for each tone.
    return QStringLiteral("VLogoTone.") + QLatin1String(names[int(tone)]);
}

QFont VLogoDot::letterFont(int edge)
{
    return AppTextStyle::sans(letterSizeFor(edge), letterWeight).withLetterSpacing(letterSpacingFor(edge)).font();
}

void VLogoDot::setEdge(int edge)
{
    m_edge = edge;
    // The widget's size must change along with m_edge, because paintEvent draws from m_edge and
    // not from the widget's own width.
    setFixedSize(edge, edge);
    update();
}

void VLogoDot::setTone(VLogoTone tone)
{
    m_tone = tone;
    update();
}

void VLogoDot::setLetter(const QString &letter)
{
    m_letter = letter;
    setAccessibleName(letter);
    update();
}

void VLogoDot::paintEvent(QPaintEvent *)
{
    const Colors colors = colorsOf(m_tone);
    const QRectF box(0, 0, m_edge, m_edge);
    const qreal radius = radiusFor(m_edge);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, colors.background);
    painter.setFont(letterFont(m_edge));
    painter.setPen(colors.letter);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, m_letter);
}
