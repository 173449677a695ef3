/*
 * Turns a return's status string into a localized label in a tinted pill, sized to its text. The
 * static label, tone, measure and paint hold the whole look, so a list can draw the badge on its
 * own painter without creating a widget. The widget is a thin user of them: it stores the status,
 * takes its size from measure and hands its rectangle, language and brightness to paint.
 */
#include "features/returns/ui/widgets/return_status_badge.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/return_status_colors.h"
#include "core/theme/status_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// measure adds this padding and paint takes it off again for the label, so both must use the same
// values.
constexpr qreal paddingX = 8;
constexpr qreal paddingY = 2;

AppTextStyle labelStyle()
{
    return AppTextStyle::sans(11, 600).withLineHeight(1.3);
}

// The interface language; before the shell has chosen one (tests, previews) the direction the
// widget is laid out in decides.
const AppLocalizations &messagesFor(const QWidget *widget)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(ResponsiveContext::isRtl(widget) ? QStringLiteral("ar") : QStringLiteral("en"));
}

} // namespace

ReturnStatusBadge::ReturnStatusBadge(const QString &status, QWidget *parent) : QWidget(parent), m_status(status)
{
    // Fixed both ways, so a layout keeps the badge at its sizeHint instead of stretching it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void ReturnStatusBadge::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(text());
    // The new label may have another width, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

QString ReturnStatusBadge::text() const
{
    return label(m_status, messagesFor(this));
}

// The comparison is exact, case included: "Draft" is not "draft" and comes back as it is.
QString ReturnStatusBadge::label(const QString &status, const AppLocalizations &l10n)
{
    if (status == u"draft")
        return l10n.draft();
    if (status == u"approved")
        return l10n.approved();
    if (status == u"reversed")
        return l10n.reversed();
    return status;
}

QColor ReturnStatusBadge::tone(const QString &status)
{
    return ReturnStatusColors::of(status);
}

QSizeF ReturnStatusBadge::measure(const QString &status, const AppLocalizations &l10n)
{
    const AppTextStyle style = labelStyle();
    const QFontMetricsF fm(style.font());
    // Rounded up to whole pixels, so the box is not a fraction narrower than its text: an advance
    // of 31.2 counts as 32.
    const QSizeF content(std::ceil(fm.horizontalAdvance(label(status, l10n))), std::ceil(style.lineHeightPx()));
    return VPill::sizeFor(content, paddingX, paddingY);
}

void ReturnStatusBadge::paint(QPainter &painter, const QRectF &rect, const QString &status,
                              const AppLocalizations &l10n, Brightness brightness)
{
    // A pill larger than the given rectangle is cut to it: 90 wide in a rectangle of 60 becomes
    // 60.
    const QSizeF pill = measure(status, l10n).boundedTo(rect.size());
    // The side comes from the painter, so a caller painting without the widget must set the
    // painter's layout direction first. In a rectangle from 0 to 200, a pill 50 wide starts at 150
    // right to left and at 0 otherwise.
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    const QRectF box(rtl ? rect.right() - pill.width() : rect.left(), rect.top(), pill.width(), pill.height());
    // One pill look per meaning across the screens: the status colour picks the tinted pair.
    const StatusColors::Pair colors = StatusColors::resolve(tone(status), brightness);
    VPill::paint(painter, box, colors.background);
    VPill::paintLabel(painter, VPill::contentBox(box, paddingX, paddingY), label(status, l10n), labelStyle().font(),
                      colors.foreground, painter.layoutDirection(), Qt::AlignHCenter);
}

QSize ReturnStatusBadge::sizeHint() const
{
    return measure(m_status, messagesFor(this)).toSize();
}

void ReturnStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    paint(painter, QRectF(rect()), m_status, messagesFor(this), AppTheme::brightnessOf(this));
}

void ReturnStatusBadge::changeEvent(QEvent *event)
{
    // A language switch changes the label and with it the width; a theme switch the colours.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        // The accessible name is a stored copy of the label, so it has to be renewed along with
        // the language.
        setAccessibleName(text());
        updateGeometry();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange ||
        event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
