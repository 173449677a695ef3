/*
 * A square button that shows one icon and runs one stored action. VButtonSurface is the base that
 * asks for look(), dims() and paintContent(); this class answers from its variant, colour override
 * and edges. The icon goes through dsIcon() at paint time, which lets a back button follow the
 * layout direction.
 */
#include "shared/widgets/v_icon_button.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_button.h"

#include <QPainter>

VIconButton::VIconButton(VIconData icon, const QString &tooltip, VButtonVariant variant, QWidget *parent)
    : VButtonSurface(parent), m_icon(icon), m_variant(variant)
{
    setTooltip(tooltip);
    setFixedSize(m_edge, m_edge);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The action is read at click time, so one set later takes effect without reconnecting.
        // Calling an empty std::function would throw, hence the test.
        if (m_onPressed)
            m_onPressed();
    });
    refreshCursor();
}

VButtonSpec VIconButton::specFor(VButtonVariant variant, const std::optional<QColor> &override, Brightness brightness)
{
    // For these two variants the override is dropped before VButton sees it; the other variants
    // pass it on.
    const bool ownFill = variant == VButtonVariant::danger || variant == VButtonVariant::warn;
    return VButton::resolveSpec(variant, ownFill ? std::nullopt : override, brightness);
}

VButtonSpec VIconButton::look() const
{
    return specFor(m_variant, m_color, AppTheme::brightnessOf(this));
}

VButtonDims VIconButton::dims() const
{
    return VButtonDims::iconButton(m_edge, m_iconEdge);
}

VIconButton *VIconButton::back(const QString &tooltip, QWidget *parent)
{
    auto *button = new VIconButton(VIcons::chevLeft, tooltip, VButtonVariant::ghost, parent);
    // With this flag set dsIcon() ignores m_icon, so the chevron passed above serves only as an
    // initial value.
    button->m_pointsBack = true;
    return button;
}

VIconData VIconButton::dsIcon() const
{
    if (m_pointsBack)
        return isRightToLeft() ? VIcons::chevRight : VIcons::chevLeft;
    return m_icon;
}

void VIconButton::setDsIcon(VIconData icon)
{
    m_icon = icon;
    // Without clearing the flag dsIcon() would go on returning a chevron and the new icon would
    // never show.
    m_pointsBack = false;
    update();
}

void VIconButton::setVariant(VButtonVariant variant)
{
    m_variant = variant;
    // look() is computed from the variant and the colour, so their setters call refreshLook()
    // instead of just update().
    refreshLook();
}

void VIconButton::setEdge(int edge)
{
    m_edge = edge;
    setFixedSize(edge, edge);
}

void VIconButton::setIconEdge(int edge)
{
    m_iconEdge = edge;
    update();
}

void VIconButton::setColor(const std::optional<QColor> &color)
{
    m_color = color;
    refreshLook();
}

void VIconButton::setTooltip(const QString &tooltip)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
}

void VIconButton::setOnPressed(std::function<void()> action)
{
    // An empty function is allowed and turns the button back into one without an action.
    m_onPressed = std::move(action);
    update();
}

void VIconButton::paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look)
{
    QRectF box(0, 0, m_iconEdge, m_iconEdge);
    box.moveCenter(content.center());
    VIcons::paint(painter, dsIcon(), box, look.foreground);
}
