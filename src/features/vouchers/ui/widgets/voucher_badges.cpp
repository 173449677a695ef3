/*
 * Gives the voucher badges one way of measuring and painting themselves. The base class asks its
 * subclass for a look, metrics and an optional icon, and passes them to VoucherLooks for both the
 * size and the drawing. The look is not stored but worked out at each request, so a change of
 * theme or language needs only a new layout and a repaint.
 */
#include "features/vouchers/ui/widgets/voucher_badges.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QPainter>

VoucherPillWidget::VoucherPillWidget(QWidget *parent) : QWidget(parent)
{
    // Layouts may neither stretch nor squeeze a pill; it keeps the size that sizeHint gives.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

Brightness VoucherPillWidget::brightness() const
{
    return AppTheme::brightnessOf(this);
}

QSize VoucherPillWidget::sizeHint() const
{
    // Uses the same look and metrics as paintEvent, so the space asked for matches what is drawn.
    return VoucherLooks::pillSize(look(), metrics());
}

void VoucherPillWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    VoucherLooks::paintPill(painter, QRectF(rect()), look(), metrics(), layoutDirection(), icon());
}

void VoucherPillWidget::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::LanguageChange:
    case QEvent::FontChange:
        // A new language or font can change the label's width, so the size is asked for again as
        // well as the painting.
        updateGeometry();
        update();
        break;
    default:
        break;
    }
    // Reached for every event type, so that QWidget still does its own handling.
    QWidget::changeEvent(event);
}

VoucherTypeBadge::VoucherTypeBadge(QString type, QWidget *parent) : VoucherPillWidget(parent), m_type(std::move(type))
{
    setObjectName(QStringLiteral("voucherTypeBadge"));
}

VoucherPillLook VoucherTypeBadge::lookFor(bool english, Brightness brightness) const
{
    return VoucherLooks::type(m_type, english, brightness);
}

VoucherStatusBadge::VoucherStatusBadge(QString status, bool large, bool isReversed, QWidget *parent)
    : VoucherPillWidget(parent), m_status(std::move(status)), m_large(large), m_reversed(isReversed)
{
    setObjectName(QStringLiteral("voucherStatusBadge"));
}

VoucherPillLook VoucherStatusBadge::lookFor(bool english, Brightness brightness) const
{
    return VoucherLooks::status(m_status, m_reversed, english, brightness);
}

VoucherPillMetrics VoucherStatusBadge::metrics() const
{
    // The size affects only the metrics; the look is the same for a large and a small badge.
    return m_large ? VoucherLooks::largeMetrics() : VoucherLooks::smallMetrics();
}

VoucherReversalBadge::VoucherReversalBadge(bool large, QWidget *parent) : VoucherPillWidget(parent), m_large(large)
{
    setObjectName(QStringLiteral("voucherReversalBadge"));
}

VoucherPillLook VoucherReversalBadge::lookFor(bool english, Brightness brightness) const
{
    return VoucherLooks::reversalEntry(english, brightness);
}

const VIconData *VoucherReversalBadge::icon() const
{
    // The caller gets a pointer, so the icon has to be static to outlive this call.
    static constexpr VIconData swap = VIcons::exchange;
    return &swap;
}
