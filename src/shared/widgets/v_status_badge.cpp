/*
 * Draws a small pill with a label, in colours chosen by status or by an explicit variant. The
 * choice runs from status to variant to a set of colours for the current brightness, and nothing
 * of it is cached, so a theme switch needs only a new layout and repaint. Measuring and painting
 * are static and take the colours as arguments, so the widget and painted rows share the same
 * code. Both must be given the same colours, since a border adds to the size.
 */
#include "shared/widgets/v_status_badge.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal statusBadgePaddingX = 10;
constexpr qreal statusBadgePaddingY = 3;

AppTextStyle labelStyle()
{
    // Used for both measuring and painting; a style differing between the two would make the label
    // miss its box.
    return AppTextStyle::sans(11, 600).withLineHeight(1.2);
}

// The translucent fills of the soft variants in the dark theme.
QColor darkSoft(quint32 argb)
{
    return app_colors_detail::argb(argb);
}

} // namespace

VStatusBadge::VStatusBadge(const QString &label, VBadgeStatus status, std::optional<VBadgeVariant> variant,
                           QWidget *parent)
    : QWidget(parent), m_label(label), m_status(status), m_variant(variant)
{
    // Fixed both ways, so layouts keep the badge at its size hint instead of stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VStatusBadge::setLabel(const QString &label)
{
    m_label = label;
    changed();
}

void VStatusBadge::setStatus(VBadgeStatus status)
{
    m_status = status;
    changed();
}

void VStatusBadge::setVariant(std::optional<VBadgeVariant> variant)
{
    // An empty value hands the choice of colours back to the status.
    m_variant = variant;
    changed();
}

VBadgeVariant VStatusBadge::variantFromStatus(VBadgeStatus status)
{
    // Several statuses share a look, so the variant cannot be turned back into a status; the label
    // has to tell cancelled from failed.
    switch (status) {
    case VBadgeStatus::pending:
        return VBadgeVariant::warn;
    case VBadgeStatus::completed:
    case VBadgeStatus::delivered:
        return VBadgeVariant::ok;
    case VBadgeStatus::cancelled:
    case VBadgeStatus::failed:
        return VBadgeVariant::danger;
    case VBadgeStatus::draft:
        return VBadgeVariant::def;
    case VBadgeStatus::approved:
    case VBadgeStatus::synced:
    case VBadgeStatus::processing:
        return VBadgeVariant::info;
    }
    // Reached only by a value outside the enumeration, which then gets the neutral look.
    return VBadgeVariant::def;
}

VBadgeColors VStatusBadge::resolveColors(VBadgeVariant variant, Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    switch (variant) {
    case VBadgeVariant::def:
        // The empty third member means no border, which sizeFor() and paint() read as a border
        // width of zero.
        return {dark ? AppColors::darkCard : AppColors::paper2, dark ? AppColors::darkInk2 : AppColors::ink2, {}};
    case VBadgeVariant::ok:
        return {dark ? darkSoft(0x332E7A6F) : AppColors::accentSoft,
                dark ? AppColors::accentBright : AppColors::accentDeep,
                {}};
    case VBadgeVariant::warn:
        return {dark ? darkSoft(0x33A37E12) : AppColors::warnSoft, dark ? AppColors::warnBright : AppColors::warn, {}};
    case VBadgeVariant::danger:
        return {dark ? darkSoft(0x33A04A38) : AppColors::dangerSoft,
                dark ? AppColors::dangerBright : AppColors::danger,
                {}};
    case VBadgeVariant::info:
        return {dark ? darkSoft(0x333C6FA8) : AppColors::infoSoft, dark ? AppColors::infoBright : AppColors::info, {}};
    case VBadgeVariant::accentSolid:
        // The solid variants look the same in both themes.
        return {AppColors::accent, AppColors::white, {}};
    case VBadgeVariant::dangerSolid:
        return {AppColors::danger, AppColors::white, {}};
    case VBadgeVariant::outline:
        // The one variant with a border: its fill is transparent, so the line alone marks the
        // pill's shape.
        return {AppColors::transparent, dark ? AppColors::darkInk2 : AppColors::ink2,
                dark ? AppColors::darkLine : AppColors::line};
    }
    // For values outside the enumeration: the light neutral colours, whatever the brightness.
    return {AppColors::paper2, AppColors::ink2, {}};
}

VBadgeColors VStatusBadge::colors() const
{
    // Brightness is looked up on each call, so the answer can change once the badge is put under
    // another parent or the theme switches.
    return resolveColors(effectiveVariant(), AppTheme::brightnessOf(this));
}

qreal VStatusBadge::borderWidth() const
{
    return colors().border ? AppStroke::hairline : 0;
}

QSize VStatusBadge::sizeFor(const QString &label, const VBadgeColors &colors)
{
    const AppTextStyle style = labelStyle();
    // The width is the label's advance in the badge's font, while the height is the style's line
    // height, so badges with different labels are equally tall.
    const QSizeF text(QFontMetricsF(style.font()).horizontalAdvance(label), style.lineHeightPx());
    return VPill::sizeFor(text, statusBadgePaddingX, statusBadgePaddingY, colors.border ? AppStroke::hairline : 0);
}

void VStatusBadge::paint(QPainter &painter, const QRectF &box, const QString &label, const VBadgeColors &colors,
                         Qt::LayoutDirection direction)
{
    const AppTextStyle style = labelStyle();
    VPill::paint(painter, box, colors.background, colors.border);
    // The paddings and border width must be those used in sizeFor(), or the label would no longer
    // fit the space reserved for it.
    const QRectF content = VPill::contentBox(box, statusBadgePaddingX, statusBadgePaddingY,
                                             colors.border ? AppStroke::hairline : 0);
    VPill::paintLabel(painter, content, label, style.font(), colors.foreground, direction, Qt::AlignHCenter);
}

QSize VStatusBadge::sizeHint() const
{
    return sizeFor(m_label, colors());
}

void VStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_label, colors(), layoutDirection());
}

void VStatusBadge::changeEvent(QEvent *event)
{
    // A theme switch may add or remove the outline, which changes the size.
    if (event->type() == QEvent::PaletteChange)
        changed();
    QWidget::changeEvent(event);
}

void VStatusBadge::changed()
{
    // The layout has to ask for the size hint again, as a new label or border alters it. The
    // repaint is requested separately because a change of colours alone may leave the size as it
    // was.
    updateGeometry();
    update();
}
