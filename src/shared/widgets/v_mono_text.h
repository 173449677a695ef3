#pragma once

#include "shared/widgets/v_text.h"

// The sizes of figures; every one is in the monospaced family, whose digits share one advance.
enum class VMonoSize { sm, md, lg, stat, xl };

// A short text in monospaced figures: totals, prices, document numbers, percentages and the
// dashboard's figures. It always reads left to right, also in the Arabic interface.
//
// The size gives the style; a colour or weight given replaces the size's, and a partial style
// (setStyle) is laid over the result, so its font size, when set, wins over the size's.
class VMonoText : public VText
{
    Q_OBJECT

public:
    VMonoText(const QString &text, VMonoSize size, QWidget *parent = nullptr);

    VMonoSize size() const { return m_size; }
    void setSize(VMonoSize size);
    std::optional<int> fontWeight() const { return m_fontWeight; }
    void setFontWeight(std::optional<int> weight);
    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor> &color);

    // The style of a size, without a colour.
    static AppTextStyle sizeStyle(VMonoSize size);

private:
    // The size, weight and colour decide the style; hide the setters that would bypass them.
    using VText::setTextStyle;
    using VText::setThemedColor;
    void rebuildStyle();

    VMonoSize m_size;
    std::optional<int> m_fontWeight;
    std::optional<QColor> m_color;
};
