/*
 * Draws a purchase order's status as a coloured pill, either as a widget of its own or straight
 * onto another painter. The static functions work only from the status, size, language and
 * brightness passed in, and the widget feeds them its own m_status and m_large, so a card and a
 * badge given the same arguments look alike. Both measure and paint take padding and font from
 * poBadgeSize, which keeps the reserved size and the drawn pill in step. The language is looked up
 * afresh for each label, so a language change only has to trigger a new layout and repaint.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_status_badge.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

QColor poRgb(quint32 rgb)
{
    // The colour constants carry only red, green and blue, so full opacity is added here: 0x78350F
    // becomes 0xFF78350F.
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

struct PoBadgeSize
{
    qreal paddingX;
    qreal paddingY;
    AppTextStyle style;
};

PoBadgeSize poBadgeSize(bool large)
{
    if (large)
        return {14, 6, AppTextStyle::sans(12, 600).withLineHeight(1.35)};
    return {10, 4, AppTextStyle::sans(11, 600).withLineHeight(1.3)};
}

} // namespace

PoStatusBadge::PoStatusBadge(const QString &status, bool large, QWidget *parent)
    : QWidget(parent), m_status(status), m_large(large)
{
    setObjectName(QStringLiteral("poStatusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void PoStatusBadge::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    // text() reads m_status, so the accessible name can only be refreshed after the assignment.
    // The size policy is fixed, so a layout follows the new label's width only once updateGeometry
    // makes it ask for the size hint again.
    setAccessibleName(text());
    updateGeometry();
    update();
}

bool PoStatusBadge::english() const
{
    // The interface language; before the shell has chosen one (tests, previews) the direction
    // the badge is laid out in decides.
    if (const AppLocalizations *active = AppLocalizations::of())
        return active->isEnglish();
    return !ResponsiveContext::isRtl(this);
}

QString PoStatusBadge::text() const
{
    return label(m_status, english());
}

QString PoStatusBadge::label(const QString &status, bool english)
{
    // The match is exact and case sensitive: "Draft" falls through to the end and is shown as
    // stored.
    if (status == u"draft")
        return english ? QStringLiteral("Draft") : QStringLiteral("مسودة");
    if (status == u"approved")
        return english ? QStringLiteral("Approved") : QStringLiteral("معتمد");
    if (status == u"received")
        return english ? QStringLiteral("Delivered") : QStringLiteral("تم التسليم");
    if (status == u"cancelled")
        return english ? QStringLiteral("Cancelled") : QStringLiteral("ملغي");
    return status;
}

PoStatusBadge::Colors PoStatusBadge::colors(const QString &status, Brightness brightness)
{
    const bool dark = brightness == Brightness::Dark;
    if (status == u"draft")
        return dark ? Colors{poRgb(0x78350F), poRgb(0xFDE68A)} : Colors{poRgb(0xFEF3C7), poRgb(0x92400E)};
    if (status == u"approved")
        return dark ? Colors{poRgb(0x1E3A5F), poRgb(0x93C5FD)} : Colors{poRgb(0xDBEAFE), poRgb(0x1E40AF)};
    if (status == u"received")
        return dark ? Colors{poRgb(0x14532D), poRgb(0x86EFAC)} : Colors{poRgb(0xDCFCE7), poRgb(0x166534)};
    if (status == u"cancelled")
        return dark ? Colors{poRgb(0x7F1D1D), poRgb(0xFCA5A5)} : Colors{poRgb(0xFEE2E2), poRgb(0x991B1B)};
    return dark ? Colors{poRgb(0x1E293B), poRgb(0x94A3B8)} : Colors{poRgb(0xF1F5F9), poRgb(0x475569)};
}

// Takes no brightness, unlike colors: a status keeps one tone in light and dark.
QColor PoStatusBadge::tone(const QString &status)
{
    if (status == u"draft")
        return poRgb(0xF59E0B);
    if (status == u"approved")
        return poRgb(0x3B82F6);
    if (status == u"received")
        return poRgb(0x22C55E);
    if (status == u"cancelled")
        return poRgb(0xEF4444);
    return poRgb(0x64748B);
}

QSizeF PoStatusBadge::measure(const QString &status, bool large, bool english)
{
    const PoBadgeSize size = poBadgeSize(large);
    const QFontMetricsF fm(size.style.font());
    // Rounded up so that no fraction of a pixel is lost from the text: an advance of 41.2 reserves
    // 42.
    const QSizeF content(std::ceil(fm.horizontalAdvance(label(status, english))), std::ceil(size.style.lineHeightPx()));
    return VPill::sizeFor(content, size.paddingX, size.paddingY);
}

void PoStatusBadge::paint(QPainter &painter, const QRectF &rect, const QString &status, bool large, bool english,
                          Brightness brightness)
{
    const PoBadgeSize size = poBadgeSize(large);
    // Width and height are limited separately: a pill measured 90 wide in a rectangle 70 wide is
    // drawn 70 wide, and keeps its height if that fits.
    const QSizeF pill = measure(status, large, english).boundedTo(rect.size());
    // The direction is the painter's, so whoever calls paint directly has to set it first. Right
    // to left, a pill 60 wide in a rectangle from 0 to 200 starts at 140.
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    const QRectF box(rtl ? rect.right() - pill.width() : rect.left(), rect.top(), pill.width(), pill.height());
    const Colors pair = colors(status, brightness);
    VPill::paint(painter, box, pair.background);
    VPill::paintLabel(painter, VPill::contentBox(box, size.paddingX, size.paddingY), label(status, english),
                      size.style.font(), pair.text, painter.layoutDirection(), Qt::AlignHCenter);
}

QSize PoStatusBadge::sizeHint() const
{
    return measure(m_status, m_large, english()).toSize();
}

void PoStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    paint(painter, QRectF(rect()), m_status, m_large, english(), AppTheme::brightnessOf(this));
}

void PoStatusBadge::changeEvent(QEvent *event)
{
    // Either change can alter the wording and with it the width. A palette change touches only the
    // colours, so it needs just the repaint below.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        setAccessibleName(text());
        updateGeometry();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
