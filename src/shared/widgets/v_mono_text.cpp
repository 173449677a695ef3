/*
 * Turns a named size into a text style; each setter stores its value and has rebuildStyle() start
 * again from the size's style, so clearing a colour or weight brings the size's own back.
 */
#include "shared/widgets/v_mono_text.h"

namespace {

struct MonoMetrics
{
    qreal size;
    int weight;
    qreal letterSpacing;
    qreal lineHeight;
};

MonoMetrics metricsOf(VMonoSize size)
{
    switch (size) {
    case VMonoSize::sm:
        return {11, 500, 0, 1.4};
    case VMonoSize::md:
        return {13, 500, 0, 1.4};
    case VMonoSize::lg:
        return {18, 600, 0, 1.2};
    case VMonoSize::stat:
        // The two largest sizes tighten their spacing by 2% of the size: 28 * -0.02 = -0.56 here
        // and 34 * -0.02 = -0.68 for xl.
        return {28, 700, -0.56, 1.1};
    case VMonoSize::xl:
        return {34, 700, -0.68, 1.1};
    }
    // Reached only by a value outside the enum, which gets the same style as md.
    return {13, 500, 0, 1.4};
}

} // namespace

VMonoText::VMonoText(const QString &text, VMonoSize size, QWidget *parent)
    : VText(text, sizeStyle(size), parent), m_size(size)
{
    // Figures keep their order whatever the interface language.
    setLayoutDirection(Qt::LeftToRight);
}

AppTextStyle VMonoText::sizeStyle(VMonoSize size)
{
    const MonoMetrics m = metricsOf(size);
    // No colour: the text takes the theme's main text colour unless one is given.
    return AppTextStyle::mono(m.size, m.weight, QColor())
        .withLetterSpacing(m.letterSpacing)
        .withLineHeight(m.lineHeight);
}

void VMonoText::setSize(VMonoSize size)
{
    m_size = size;
    rebuildStyle();
}

void VMonoText::setFontWeight(std::optional<int> weight)
{
    m_fontWeight = weight;
    rebuildStyle();
}

void VMonoText::setColor(const std::optional<QColor> &color)
{
    m_color = color;
    rebuildStyle();
}

void VMonoText::rebuildStyle()
{
    AppTextStyle style = sizeStyle(m_size);
    if (m_color)
        style.color = *m_color;
    if (m_fontWeight)
        style.weight = *m_fontWeight;
    setTextStyle(style);
}
