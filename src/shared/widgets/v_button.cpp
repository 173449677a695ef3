/*
 * Measures and paints a one-line caption with an optional icon or, while loading, a turning
 * spinner, on the surface its base class draws. Setters store a value and then run the refreshes
 * it needs: refreshState for enabling, spinner and cursor, refreshGeometry for layout and repaint,
 * refreshLook for colours. The base asks back through look, dims and paintContent, so colours and
 * measures are worked out on demand from variant, size and override. The size hints and
 * paintContent rely on the same measures and have to change together.
 */
#include "shared/widgets/v_button.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon_source.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr int captionWeight = 600;
constexpr qreal captionLineHeight = 1.2;
constexpr qreal spinnerStroke = 2;
// The arc of the spinner, in degrees.
constexpr int spinnerSweep = 270;
} // namespace

VButton::VButton(const QString &label, VButtonVariant variant, VButtonSize size, QWidget *parent)
    : VButtonSurface(parent), m_label(label), m_variant(variant), m_size(size), m_spinner(new QVariantAnimation(this))
{
    setAccessibleName(label);
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(int(spinnerPeriod.count()));
    // A loop count of -1 runs until stop is called, and 360 degrees meets 0, so the turn has no
    // visible jump.
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The surface refuses clicks while disabled; the check also covers a click() call.
        if (m_onPressed && !m_loading)
            m_onPressed();
    });
    refreshSizePolicy();
    refreshGeometry();
    // No action is set yet, so a new button starts disabled until setOnPressed gives it one.
    refreshState();
}

VButtonSpec VButton::resolveSpec(VButtonVariant variant, const std::optional<QColor> &override, Brightness brightness)
{
    const auto pick = [brightness](const QColor &light, const QColor &dark) {
        return AppColors::pick(brightness, light, dark);
    };
    // An override replaces fill and outline together, while the tint stays the variant's own and
    // the caption stays white.
    const auto filled = [&override](const QColor &fill, const QColor &tint) {
        const QColor background = override.value_or(fill);
        return VButtonSpec{background, tint, AppColors::white, background};
    };
    switch (variant) {
    case VButtonVariant::primary:
        return filled(AppColors::accent, AppColors::accentDeep);
    case VButtonVariant::ink: {
        const QColor fill = pick(AppColors::ink, AppColors::darkLine);
        return {fill, fill, AppColors::white, fill};
    }
    case VButtonVariant::outlined:
        return {pick(AppColors::white, AppColors::darkCard), pick(AppColors::paper, AppColors::darkCard),
                override.value_or(pick(AppColors::ink, AppColors::paper2)), pick(AppColors::line, AppColors::darkLine)};
    case VButtonVariant::accentOutlined:
        return {AppColors::transparent, AppColors::accentSoft, AppColors::accentDeep, AppColors::accent};
    case VButtonVariant::ghost:
        return {AppColors::transparent, pick(AppColors::paper2, AppColors::darkCard),
                override.value_or(pick(AppColors::ink, AppColors::paper2)), AppColors::transparent};
    case VButtonVariant::danger:
        return filled(AppColors::danger, AppColors::dangerDeep);
    case VButtonVariant::warn:
        return filled(AppColors::warn, AppColors::warnDeep);
    }
    // Every listed variant returns above; this serves only a value outside the enumeration.
    return filled(AppColors::accent, AppColors::accentDeep);
}

VButtonSpec VButton::look() const
{
    return resolveSpec(m_variant, m_color, AppTheme::brightnessOf(this));
}

VButtonDims VButton::dims() const
{
    return VButtonDims::of(m_size);
}

void VButton::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    setAccessibleName(label);
    refreshGeometry();
}

void VButton::setVariant(VButtonVariant variant)
{
    m_variant = variant;
    refreshLook();
}

void VButton::setButtonSize(VButtonSize size)
{
    m_size = size;
    refreshGeometry();
    // The size also decides the corner radius, which is part of the decoration, so the look is
    // refreshed too.
    refreshLook();
}

void VButton::setDsIcon(const std::optional<VIconData> &icon)
{
    m_dsIcon = icon;
    refreshGeometry();
}

void VButton::setColor(const std::optional<QColor> &color)
{
    m_color = color;
    refreshLook();
}

void VButton::setOnPressed(std::function<void()> action)
{
    m_onPressed = std::move(action);
    refreshState();
}

void VButton::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    refreshState();
    // The spinner takes different room than caption and icon, so the layout has to ask for the
    // size again.
    refreshGeometry();
}

void VButton::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    refreshSizePolicy();
    refreshGeometry();
}

void VButton::refreshSizePolicy()
{
    // Maximum lets the button shrink below its hint but not grow past it; Expanding takes the
    // extra width.
    setSizePolicy(m_fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void VButton::refreshState()
{
    setEnabled(m_onPressed && !m_loading);
    // The spinner runs only while it can be seen. Loading set on a hidden button starts it later,
    // when showEvent comes back here.
    if (m_loading && isVisible())
        m_spinner->start();
    else
        m_spinner->stop();
    // setEnabled triggers changeEvent only when the enabled state really changes, so the cursor is
    // brought up to date here in either case.
    refreshCursor();
}

void VButton::refreshGeometry()
{
    updateGeometry();
    update();
}

QFont VButton::captionFont() const
{
    return AppTextStyle::sans(dims().fontSize, captionWeight).font();
}

bool VButton::showsIcon() const
{
    return m_dsIcon || !icon().isNull();
}

// The taller of text line and icon decides. With a font size of 13 and an icon of 16, the line is
// 13 * 1.2 = 15.6, so the result is 16. While loading the icon is not drawn and does not count.
qreal VButton::contentHeight() const
{
    const VButtonDims d = dims();
    const qreal line = d.fontSize * captionLineHeight;
    if (m_loading)
        return line;
    return showsIcon() ? std::max(line, d.iconSize) : line;
}

QSize VButton::sizeHint() const
{
    const VButtonDims d = dims();
    // The spinner is a square as wide as the font size, so this is the whole content width while
    // loading.
    qreal content = d.fontSize;
    if (!m_loading) {
        content = QFontMetricsF(captionFont()).horizontalAdvance(m_label);
        if (showsIcon())
            content += d.iconSize + d.gap;
    }
    // Rounding up keeps the caption from being cut for a fraction of a pixel: a content of 74.2
    // with a padding of 16 gives 106.2, so 107.
    return {int(std::ceil(content + 2 * d.paddingX)), surfaceHeight(contentHeight())};
}

QSize VButton::minimumSizeHint() const
{
    // The caption yields first: icon and an ellipsis always fit.
    const VButtonDims d = dims();
    qreal content = d.fontSize;
    if (!m_loading) {
        content = QFontMetricsF(captionFont()).horizontalAdvance(QStringLiteral("…"));
        if (showsIcon())
            content += d.iconSize + d.gap;
    }
    return {int(std::ceil(content + 2 * d.paddingX)), surfaceHeight(contentHeight())};
}

void VButton::paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look)
{
    const VButtonDims d = dims();
    if (m_loading) {
        QRectF box(0, 0, d.fontSize, d.fontSize);
        box.moveCenter(content.center());
        // The pen is centred on the arc's line, so half its width is taken off each side to keep
        // the stroke inside the box.
        const qreal inset = spinnerStroke / 2;
        painter.setPen(QPen(look.foreground, spinnerStroke, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree and counter-clockwise, so the minus sign turns
        // the spinner clockwise: 90 degrees becomes -1440.
        const int start = int(-m_spinner->currentValue().toReal() * 16);
        painter.drawArc(box.adjusted(inset, inset, -inset, -inset), start, spinnerSweep * 16);
        return;
    }

    const QFont font = captionFont();
    const QFontMetricsF metrics(font);
    const qreal iconRoom = showsIcon() ? d.iconSize + d.gap : 0;
    const QString caption =
        metrics.elidedText(m_label, Qt::ElideRight, std::max(qreal(0), content.width() - iconRoom), Qt::TextSingleLine);
    // Even a bare ellipsis can be wider than the room left, so the width is capped to keep the row
    // inside the content box.
    const qreal textWidth = std::min(metrics.horizontalAdvance(caption), content.width() - iconRoom);
    const qreal rowWidth = iconRoom + std::max(qreal(0), textWidth);
    // The row is laid out from the start edge, then mirrored in right-to-left layouts.
    const qreal rowStart = content.left() + (content.width() - rowWidth) / 2;
    // Mirroring keeps the distance from the opposite edge: in a box from 0 to 100, an item at 20
    // and 30 wide moves to 0 + 100 - 20 - 30 = 50.
    const auto place = [&](qreal offset, qreal width) {
        const qreal x = rowStart + offset;
        return isRightToLeft() ? content.left() + content.right() - x - width : x;
    };
    if (showsIcon()) {
        const QRectF box(place(0, d.iconSize), content.center().y() - d.iconSize / 2, d.iconSize, d.iconSize);
        VIconSource{icon(), m_dsIcon}.paint(painter, box, look.foreground);
    }
    const QRectF textBox(place(iconRoom, textWidth), content.top(), textWidth, content.height());
    painter.setFont(font);
    painter.setPen(look.foreground);
    // A pixel of slack on each side so rounding never clips the last glyph of a fitting caption.
    painter.drawText(textBox.adjusted(-1, 0, 1, 0), Qt::AlignCenter | Qt::TextSingleLine, caption);
}

void VButton::showEvent(QShowEvent *event)
{
    VButtonSurface::showEvent(event);
    // Visibility is part of the spinner's condition, so a button that is still loading resumes
    // turning here after hideEvent stopped it.
    refreshState();
}

void VButton::hideEvent(QHideEvent *event)
{
    VButtonSurface::hideEvent(event);
    m_spinner->stop();
}
