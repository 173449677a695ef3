/*
 * Paints a centred amount, followed by a rounded badge with an arrow when there is a change to
 * show. showTrend(), showTotal() and clear() only record the form and its numbers, then ask for a
 * new layout and a repaint. content() turns them into text on demand, and both sizeHint() and
 * paintEvent() start from it, so the room asked for and the drawing agree. Without content the
 * widget asks for no room and paints nothing.
 */
#include "features/dashboard/ui/widgets/total_pill.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/ui/widgets/dashboard_chart_colors.h"
#include "shared/widgets/v_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int pillHeight = 28;
constexpr int badgeGap = 10;
constexpr int badgeIcon = 14;

QFont totalFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
}

QFont badgeFont()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
}

// Icon, a gap of 4, the text, and 8 of padding at each end: a text 30 wide gives 14 + 4 + 30 + 16
// = 64. paintEvent() places the icon and text by the same 8 and 4, so these numbers must change
// together.
int badgeWidth(const QString &text)
{
    return badgeIcon + 4 + QFontMetrics(badgeFont()).horizontalAdvance(text) + 16;
}
} // namespace

TotalPill::TotalPill(SymbolOf symbol, QWidget *parent) : QWidget(parent), m_symbol(std::move(symbol))
{
    setObjectName(QStringLiteral("chartTotal"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool TotalPill::english() const
{
    const AppLocalizations *messages = AppLocalizations::of();
    // With no localizations loaded, the pill falls back to English.
    return !messages || messages->isEnglish();
}

void TotalPill::showTrend(double current, double previous)
{
    m_form = Form::trend;
    m_current = current;
    m_previous = previous;
    // The size hint depends on the text, so a repaint alone would leave the layout with the old
    // width.
    updateGeometry();
    update();
}

void TotalPill::showTotal(double total)
{
    m_form = Form::total;
    m_current = total;
    m_previous = 0;
    updateGeometry();
    update();
}

void TotalPill::clear()
{
    // The old numbers may stay, since content() looks at the form first and never reads them for
    // this one.
    m_form = Form::none;
    updateGeometry();
    update();
}

std::optional<ChartTotals::Pill> TotalPill::content() const
{
    // Asked on each call instead of being kept, so a changed currency symbol appears at the next
    // paint; without a callback the symbol is empty.
    const QString symbol = m_symbol ? m_symbol() : QString();
    switch (m_form) {
    case Form::none:
        return std::nullopt;
    case Form::trend:
        return ChartTotals::trendPill(m_current, m_previous, symbol, english());
    case Form::total:
        // The total itself may yield no text, in which case the pill is as empty as after clear().
        // A total never carries a badge.
        if (const std::optional<QString> text = ChartTotals::monthTotal(m_current, symbol, english()))
            return ChartTotals::Pill{*text, std::nullopt};
        return std::nullopt;
    }
    return std::nullopt;
}

QSize TotalPill::sizeHint() const
{
    const std::optional<ChartTotals::Pill> pill = content();
    if (!pill)
        return {0, 0};
    // The extra 4 is repeated in paintEvent() and has to match. With a text 80 wide and a change
    // text of 30, the hint is 84 + 10 + 64 = 158.
    int width = QFontMetrics(totalFont()).horizontalAdvance(pill->text) + 4;
    if (pill->change)
        width += badgeGap + badgeWidth(pill->change->text);
    return {width, pillHeight};
}

void TotalPill::paintEvent(QPaintEvent *)
{
    const std::optional<ChartTotals::Pill> pill = content();
    if (!pill)
        return;
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An amount reads left to right in both languages; the badge follows it.
    painter.setLayoutDirection(Qt::LeftToRight);
    const QFont font = totalFont();
    const int textWidth = QFontMetrics(font).horizontalAdvance(pill->text) + 4;
    int width = textWidth;
    if (pill->change)
        width += badgeGap + badgeWidth(pill->change->text);
    // Amount and badge are centred as one block: 158 in a widget 200 wide starts at 21, which puts
    // the badge at 21 + 84 + 10 = 115.
    int x = (this->width() - width) / 2;
    painter.setFont(font);
    painter.setPen(theme.colorScheme.primary);
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignCenter, pill->text);
    if (!pill->change)
        return;
    x += textWidth + badgeGap;
    const bool up = pill->change->up;
    const QColor ink = up ? DashboardChartColors::green700 : DashboardChartColors::red700;
    const QColor tint = AppColors::withOpacity(up ? DashboardChartColors::green : DashboardChartColors::red, 0.12);
    const QRectF badge(x, 3, badgeWidth(pill->change->text), height() - 6);
    QPainterPath shape;
    // Half the height as radius gives fully round ends: at a height of 28 the badge is 22 high
    // with a radius of 11.
    shape.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    painter.fillPath(shape, tint);
    // The pixmap is made for the screen's pixel ratio, so the arrow stays sharp on dense displays.
    painter.drawPixmap(QRect(int(badge.left()) + 8, int(badge.center().y()) - badgeIcon / 2, badgeIcon, badgeIcon),
                       VIcon::toPixmap(up ? VIcons::arrowUp : VIcons::arrowDown, badgeIcon, ink, devicePixelRatioF()));
    painter.setFont(badgeFont());
    painter.setPen(ink);
    painter.drawText(badge.adjusted(8 + badgeIcon + 4, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     pill->change->text);
}

void TotalPill::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Colours are looked up while painting, so a repaint is enough to pick up a new palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LanguageChange)
        update();
}
