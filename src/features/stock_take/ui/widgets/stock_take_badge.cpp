/*
 * Builds the look of a stock take's status or scope, meaning a label, a colour and at times an
 * icon, and draws it as a pill. The look functions pick the text and colour, measure() sizes the
 * pill and paint() fills it. Both are static, so a caller without a badge widget can use them too.
 * The widget itself holds just one look and passes it to these two functions. Sizing and painting
 * share the same font, padding and icon constants, so a change to one of these reaches both.
 */
#include "features/stock_take/ui/widgets/stock_take_badge.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr qreal paddingX = 8;
constexpr qreal paddingY = 3;
constexpr qreal iconEdge = 12;
constexpr qreal iconGap = 4;

AppTextStyle labelStyle()
{
    return AppTextStyle::sans(11, 600).withLineHeight(1.3);
}

// The pill's own tint under the label in the colour: light on a light page, deeper on a dark one.
QColor tintOf(const QColor &color, Brightness brightness)
{
    QColor tint = color;
    tint.setAlphaF(brightness == Brightness::Dark ? 0.24f : 0.12f);
    return tint;
}

} // namespace

StockTakeBadge::StockTakeBadge(Look look, QWidget *parent) : QWidget(parent), m_look(std::move(look))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_look.label);
}

void StockTakeBadge::setLook(Look look)
{
    m_look = std::move(look);
    setAccessibleName(m_look.label);
    // The size hint is measured from the look, so a new label or icon needs a new layout pass as
    // well as the repaint.
    updateGeometry();
    update();
}

const AppLocalizations &StockTakeBadge::messagesFor(const QWidget *widget)
{
    // The active language wins over the direction, which serves just as a fallback while of()
    // returns null: right to left then gives Arabic, left to right English.
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(ResponsiveContext::isRtl(widget) ? QStringLiteral("ar") : QStringLiteral("en"));
}

const AppLocalizations &StockTakeBadge::messagesFor(Qt::LayoutDirection direction)
{
    if (const AppLocalizations *active = AppLocalizations::of())
        return *active;
    return AppLocalizations::lookup(direction == Qt::RightToLeft ? QStringLiteral("ar") : QStringLiteral("en"));
}

StockTakeBadge::Look StockTakeBadge::status(const QString &status, const AppLocalizations &l10n)
{
    QString label = status;
    if (status == u"draft")
        label = l10n.draft();
    else if (status == u"in_progress")
        label = l10n.inProgress();
    else if (status == u"completed")
        label = l10n.completed();
    else if (status == u"cancelled")
        label = l10n.cancelled();
    return {label, StockTakeColors::ofStatus(status), std::nullopt};
}

std::optional<StockTakeBadge::Look> StockTakeBadge::listScope(const QString &scopeType, const AppLocalizations &l10n)
{
    // Tested first because the last return takes whatever is left: an unknown scope type gets the
    // product chip here, while reportScope() gives it the full count badge.
    if (scopeType == u"full")
        return std::nullopt;
    if (scopeType == u"category")
        return Look{l10n.countByCategory(), StockTakeColors::byCategory, VIcons::menu};
    return Look{l10n.countByProduct(), StockTakeColors::byProduct, VIcons::inventory};
}

StockTakeBadge::Look StockTakeBadge::reportScope(const QString &scopeType, const AppLocalizations &l10n)
{
    if (scopeType == u"category")
        return {l10n.countByCategory(), StockTakeColors::byCategory, VIcons::menu};
    if (scopeType == u"product")
        return {l10n.countByProduct(), StockTakeColors::byProduct, VIcons::inventory};
    return {l10n.fullInventoryCount(), StockTakeColors::fullCount, VIcons::check};
}

QSize StockTakeBadge::measure(const Look &look)
{
    const AppTextStyle style = labelStyle();
    const QFontMetricsF fm(style.font());
    // Rounded up so the label is not cut by a fraction of a pixel. A label 40.3 wide counts as 41,
    // and an icon adds 12 + 4, making 57 before the padding.
    qreal width = std::ceil(fm.horizontalAdvance(look.label));
    if (look.icon)
        width += iconEdge + iconGap;
    return VPill::sizeFor(QSizeF(width, std::ceil(style.lineHeightPx())), paddingX, paddingY);
}

void StockTakeBadge::paint(QPainter &painter, const QRectF &box, const Look &look, Brightness brightness)
{
    VPill::paint(painter, box, tintOf(look.color, brightness));
    QRectF content = VPill::contentBox(box, paddingX, paddingY);
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    // The icon takes the leading edge, which is the right one in a right-to-left layout. The
    // content box then shrinks by the icon and its gap on that side, so the label below is centred
    // in what remains.
    if (look.icon) {
        const qreal top = content.center().y() - iconEdge / 2;
        const QRectF icon(rtl ? content.right() - iconEdge : content.left(), top, iconEdge, iconEdge);
        VIcons::paint(painter, *look.icon, icon, look.color);
        if (rtl)
            content.setRight(content.right() - iconEdge - iconGap);
        else
            content.setLeft(content.left() + iconEdge + iconGap);
    }
    VPill::paintLabel(painter, content, look.label, labelStyle().font(), look.color, painter.layoutDirection(),
                      Qt::AlignHCenter);
}

void StockTakeBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // paint() reads the direction from the painter, so it has to be set before the call.
    painter.setLayoutDirection(layoutDirection());
    paint(painter, QRectF(rect()), m_look, AppTheme::brightnessOf(this));
}

void StockTakeBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}
