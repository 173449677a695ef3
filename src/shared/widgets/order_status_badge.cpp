/*
 * Turns a status string into a label, a tone and a pill, through static functions that need no
 * widget. measure and paint take their numbers and font from the same helpers, so the space
 * reserved matches what is drawn. The widget is a thin layer on top: it keeps the status and size,
 * passes them to those functions, and asks for a new layout or repaint when the status, language,
 * direction or palette changes.
 */
#include "shared/widgets/order_status_badge.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// metricsOf fills these by position, so the order of the fields matters.
struct BadgeMetrics
{
    qreal fontSize;
    qreal paddingX;
    qreal paddingY;
};

BadgeMetrics metricsOf(OrderStatusBadge::Size size)
{
    // The large pill of the detail's status header has a wider margin as well as larger text.
    return size == OrderStatusBadge::Size::large ? BadgeMetrics{13, 14, 5} : BadgeMetrics{10, 8, 2};
}

// Used both to measure and to draw; a different font in either place would clip the label or leave
// it loose.
AppTextStyle labelStyle(const BadgeMetrics &metrics)
{
    return AppTextStyle::sans(metrics.fontSize, 600).withLineHeight(1.3);
}

// The widget speaks the interface language; before the shell has chosen one (tests, previews)
// the direction it is laid out in decides.
const AppLocalizations &messagesFor(const QWidget *widget)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(ResponsiveContext::isRtl(widget) ? QStringLiteral("ar") : QStringLiteral("en"));
}

} // namespace

OrderStatusBadge::OrderStatusBadge(const QString &status, Size size, QWidget *parent)
    : QWidget(parent), m_status(status), m_size(size)
{
    // Layouts hold the pill to its size hint and never stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label(m_status, messagesFor(this)));
}

void OrderStatusBadge::setStatus(const QString &status)
{
    // The comparison is exact, so going from "Pending" to "pending" passes through here although
    // the pill looks the same.
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(label(m_status, messagesFor(this)));
    // A new label may need another width. The repaint is asked for separately, because a label of
    // equal width would cause no resize.
    updateGeometry();
    update();
}

QString OrderStatusBadge::label(const QString &status, const AppLocalizations &l10n)
{
    const QString key = status.toLower();
    if (key == u"pending")
        return l10n.pending();
    if (key == u"confirmed")
        return l10n.confirmed();
    if (key == u"processing")
        return l10n.processing();
    if (key == u"delivered")
        return l10n.delivered();
    if (key == u"completed")
        return l10n.completed();
    if (key == u"cancelled")
        return l10n.cancelled();
    if (key == u"refunded")
        return l10n.refund();
    // Returns the original and not the lower-cased key, so an unknown "On Hold" keeps its
    // capitals.
    return status;
}

QColor OrderStatusBadge::tone(const QString &status)
{
    // Related statuses share a tone: "Refunded" is lowered to "refunded" and gets the same warning
    // colour as pending. Unknown or empty text ends at muted.
    const QString key = status.toLower();
    if (key == u"pending" || key == u"refunded")
        return AppColors::warn;
    if (key == u"confirmed" || key == u"processing")
        return AppColors::info;
    if (key == u"delivered" || key == u"completed")
        return AppColors::accent;
    if (key == u"cancelled")
        return AppColors::danger;
    return AppColors::muted;
}

QSizeF OrderStatusBadge::measure(const QString &status, Size size, const AppLocalizations &l10n)
{
    const BadgeMetrics metrics = metricsOf(size);
    const AppTextStyle style = labelStyle(metrics);
    const QFontMetricsF fm(style.font());
    // Rounded up so a fraction of a pixel is not cut off: an advance of 41.2 reserves 42.
    const QSizeF text(std::ceil(fm.horizontalAdvance(label(status, l10n))), std::ceil(style.lineHeightPx()));
    return VPill::sizeFor(text, metrics.paddingX, metrics.paddingY);
}

void OrderStatusBadge::paint(QPainter &painter, const QRectF &rect, const QString &status, Size size,
                             const AppLocalizations &l10n, Brightness brightness)
{
    const BadgeMetrics metrics = metricsOf(size);
    // The pill never exceeds the rectangle it is given: one measured at 60 by 17 becomes 50 by 17
    // in a space of 50 by 20, and the label's box is then taken from the reduced pill.
    const QSizeF pill = measure(status, size, l10n).boundedTo(rect.size());
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    // Right to left, the pill hangs from the right edge: in a rectangle from 10 to 110, a pill 60
    // wide starts at 50.
    const QRectF box(rtl ? rect.right() - pill.width() : rect.left(), rect.top(), pill.width(), pill.height());
    const StatusColors::Pair colors = StatusColors::resolve(tone(status), brightness);
    VPill::paint(painter, box, colors.background);
    VPill::paintLabel(painter, VPill::contentBox(box, metrics.paddingX, metrics.paddingY), label(status, l10n),
                      labelStyle(metrics).font(), colors.foreground, painter.layoutDirection(), Qt::AlignHCenter);
}

QSize OrderStatusBadge::sizeHint() const
{
    // Measured anew on each call, so the hint follows the current status and language;
    // updateGeometry is what makes a layout ask again.
    return measure(m_status, m_size, messagesFor(this)).toSize();
}

void OrderStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // paint takes the direction from the painter, which lets delegates use it without a widget, so
    // the widget must pass on its own first.
    painter.setLayoutDirection(layoutDirection());
    paint(painter, QRectF(rect()), m_status, m_size, messagesFor(this), AppTheme::brightnessOf(this));
}

void OrderStatusBadge::changeEvent(QEvent *event)
{
    // A language switch changes the label and with it the width; a theme switch the colours.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        // The accessible name is a stored copy of the label, unlike the painted text, which is
        // looked up at each paint.
        setAccessibleName(label(m_status, messagesFor(this)));
        updateGeometry();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
