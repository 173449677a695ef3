/*
 * Draws a pill with an optional leading icon or dot, in colours worked out afresh at each paint
 * from the selection, the accent and the theme. sizeHint() reserves room for the mark and the
 * label, and paintEvent() divides that room again with the same constants, so the two must change
 * together. A click leaves the selection as it is; the owner listens for it and calls
 * setSelected(). When a look has both an icon and a dot, the icon wins in both places.
 */
#include "shared/filters/ui/filter_choice_chip.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal chipPaddingX = 12;
constexpr qreal chipPaddingY = 6;
constexpr qreal choiceChipGlyph = 14;
constexpr qreal dotSize = 8;
constexpr qreal markGap = 6;
constexpr qreal border = AppStroke::hairline;
constexpr qreal accentTint = 0.10;
constexpr qreal hoverOpacity = 0.06;
} // namespace

FilterChoiceChip::FilterChoiceChip(const QString &label, bool selected, Look look, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_selected(selected), m_look(std::move(look))
{
    setAccessibleName(label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Has the chip repainted as the pointer enters and leaves, so that the hover layer in
    // paintEvent() comes and goes.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void FilterChoiceChip::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void FilterChoiceChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Mirrors the state in a dynamic property, readable through a plain QObject pointer.
    setProperty("selected", selected);
    // A repaint is enough: the font weight depends on the look and not on the selection, so the
    // size stays the same.
    update();
}

QFont FilterChoiceChip::labelFont() const
{
    return AppTextStyle::sans(12, m_look.bold ? 700 : 500).withLineHeight(1.2).font();
}

FilterChoiceChip::Colors FilterChoiceChip::colors() const
{
    // An accent overrides the theme's chip colours and also iconColor, so the icon follows the
    // label's colour.
    if (m_look.accent) {
        const QColor accent = *m_look.accent;
        if (m_selected)
            return {accent, accent, AppColors::white, AppColors::white};
        // Fill and border share one tint, so an unselected accent chip shows no separate outline.
        return {AppColors::withOpacity(accent, accentTint), AppColors::withOpacity(accent, accentTint), accent, accent};
    }
    const VChipColors base = VChip::colorsFor(m_selected, AppTheme::brightnessOf(this));
    // The icon's own colour applies only while unselected; on the selected fill it takes the
    // label's colour to stay readable.
    const QColor icon = m_selected ? base.foreground : m_look.iconColor.value_or(base.foreground);
    return {base.fill, base.border, base.foreground, icon};
}

QSize FilterChoiceChip::sizeHint() const
{
    const QFont font = labelFont();
    qreal width = QFontMetricsF(font).horizontalAdvance(m_label);
    qreal height = AppTextStyle::sans(12, 500).withLineHeight(1.2).lineHeightPx();
    if (m_look.icon) {
        // An icon adds 14 + 6 = 20 pixels to the width and a dot 8 + 6 = 14; only the icon is tall
        // enough to compete with the text line for the height.
        width += choiceChipGlyph + markGap;
        height = std::max(height, choiceChipGlyph);
    } else if (m_look.dot) {
        width += dotSize + markGap;
    }
    return VPill::sizeFor(QSizeF(width, height), chipPaddingX, chipPaddingY, border);
}

void FilterChoiceChip::paintEvent(QPaintEvent *)
{
    const Colors c = colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    VPill::paint(painter, box, c.fill, c.border, border);
    if (underMouse() && isEnabled()) {
        painter.save();
        // Clips the hover layer to the pill, as the plain rectangle would also colour the corners;
        // restore() lifts the clip before the mark and label are drawn.
        painter.setClipPath(VPill::path(box));
        painter.fillRect(box, AppColors::withOpacity(c.foreground, hoverOpacity));
        painter.restore();
    }

    const QRectF content = VPill::contentBox(box, chipPaddingX, chipPaddingY, border);
    const bool rtl = isRightToLeft();
    QRectF text = content;
    // Returns the mark's box and, as a side effect, takes its room from text, so it may run only
    // once per paint. With content from 12 to 92 and a 14 pixel icon, the icon spans 12 to 26 and
    // the text starts at 32; mirrored, the icon spans 78 to 92 and the text ends at 72.
    auto markBox = [&](qreal size) {
        const qreal x = rtl ? content.right() - size : content.left();
        text.adjust(rtl ? 0 : size + markGap, 0, rtl ? -(size + markGap) : 0, 0);
        return QRectF(x, content.center().y() - size / 2, size, size);
    };
    if (m_look.icon) {
        VIcons::paint(painter, *m_look.icon, markBox(choiceChipGlyph), c.icon);
    } else if (m_look.dot) {
        const QRectF dot = markBox(dotSize);
        painter.setPen(Qt::NoPen);
        // On a filled chip the dot keeps a white ring, so it still shows on its own colour.
        painter.setBrush(*m_look.dot);
        painter.drawEllipse(dot);
        if (m_selected) {
            painter.setPen(QPen(AppColors::white, 1));
            painter.setBrush(Qt::NoBrush);
            // Half a pixel outwards puts the 1 pixel ring just around the dot, without covering
            // its colour.
            painter.drawEllipse(dot.adjusted(-0.5, -0.5, 0.5, 0.5));
        }
    }
    VPill::paintLabel(painter, text, m_label, labelFont(), c.foreground, layoutDirection(), Qt::AlignLeading);
}

void FilterChoiceChip::changeEvent(QEvent *event)
{
    // Colours and mirroring are read while painting, so a repaint alone picks up the new theme or
    // direction.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QAbstractButton::changeEvent(event);
}
