/*
 * Reads the day's order figures asynchronously and paints them as three cells in one card.
 * reload() moves the widget through display(), which sets the state, the figures and the
 * skeleton's visibility together; paintEvent() then draws from that state through values() and
 * captions(). A generation counter ties each read to the reload that started it, so only the
 * latest one may change what is shown. Nothing is painted while loading, when the skeleton child
 * fills the banner.
 */
#include "features/orders/ui/widgets/today_stats_banner.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int statIconSize = 20;
constexpr int ruleInset = 16;
} // namespace

TodayStatsBanner::TodayStatsBanner(AppScope &scope, Clock clock, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_clock(std::move(clock)),
      m_skeleton(new VLoadingShimmer(VShimmerType::card, 1, qreal(bannerHeight), this))
{
    setObjectName(QStringLiteral("todayStatsBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_skeleton->setObjectName(QStringLiteral("todayStatsSkeleton"));
    column->addWidget(m_skeleton);
    (void)reload();
}

QSize TodayStatsBanner::sizeHint() const
{
    // With the Fixed vertical policy set in the constructor, this height is the one a layout gives
    // the banner; the width is only a preference.
    return {320, bannerHeight};
}

QStringList TodayStatsBanner::captions() const
{
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    return {tr(QStringLiteral("Order Count"), QStringLiteral("عدد الطلبات")),
            tr(QStringLiteral("Total Revenue"), QStringLiteral("إجمالي الإيرادات")),
            tr(QStringLiteral("Average Order"), QStringLiteral("متوسط الطلب"))};
}

QStringList TodayStatsBanner::values() const
{
    // The list is empty while loading and has three entries otherwise, in the same order as
    // captions().
    switch (m_state) {
    case State::loading:
        return {};
    case State::failed:
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    case State::figures:
        break;
    }
    return {QString::number(m_stats.orderCount), Formatters::amount(m_stats.totalRevenue),
            Formatters::amount(m_stats.averageOrder)};
}

QCoro::Task<void> TodayStatsBanner::reload()
{
    // Each call takes a new number and an older read is dropped when it ends. If reload 1 finishes
    // after reload 2 has started, 1 no longer equals m_generation, so its result neither replaces
    // the newer state nor emits loaded().
    const quint64 generation = ++m_generation;
    display(State::loading);
    // The banner can be destroyed while the read is suspended. The guard is tested before
    // m_generation, since reading a member of a destroyed widget would be undefined.
    QPointer<TodayStatsBanner> self(this);
    try {
        auto reading = m_scope.service<OrderRepository>().getTodayStats(m_clock());
        const TodayOrderStats stats = co_await reading;
        if (self && generation == m_generation)
            display(State::figures, stats);
    } catch (const std::exception &e) {
        // The log line uses no member, so it is written even when the banner is gone or the read
        // is outdated.
        qWarning().noquote() << "TodayStatsBanner: today's figures failed:" << e.what();
        if (self && generation == m_generation)
            display(State::failed);
    }
}

void TodayStatsBanner::display(State state, TodayOrderStats stats)
{
    m_state = state;
    // A caller that passes no stats resets them to the defaults, so figures of an earlier read do
    // not outlive a reload or a failure.
    m_stats = stats;
    m_skeleton->setVisible(state == State::loading);
    update();
    // A failed read emits the signal too: it marks the end of loading, not success.
    if (state != State::loading)
        emit loaded();
}

void TodayStatsBanner::paintEvent(QPaintEvent *)
{
    // The early return also guards the loop below, which indexes three values while values() is
    // empty in this state.
    if (m_state == State::loading)
        return;
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(card, AppRadius::cardBorder, AppRadius::cardBorder);
    p.fillPath(frame, theme.mode.card);
    p.setPen(QPen(theme.mode.border, 1));
    p.drawPath(frame);

    const QStringList shown = values();
    const QStringList words = captions();
    const QColor tints[] = {theme.colorScheme.primary, revenueColor, averageColor};
    const VIconData icons[] = {VIcons::cart, VIcons::arrowUp, VIcons::chart};
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // At a width of 320 the card is 319 wide and each cell about 106.3. Right to left, figure 0
    // goes to slot 2 and so starts near x = 213.
    const qreal third = card.width() / 3.0;
    const QFont valueFont = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700).font();
    const QFont captionFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
    const QFontMetrics valueMetrics(valueFont), captionMetrics(captionFont);
    for (int i = 0; i < 3; ++i) {
        // Reading order runs from the start edge.
        const int slot = rtl ? 2 - i : i;
        const QRectF cell(card.left() + slot * third, card.top(), third, card.height());
        const qreal top = cell.top() + 12;
        VIcons::paint(p, icons[i], QRectF(cell.center().x() - statIconSize / 2.0, top, statIconSize, statIconSize),
                      tints[i]);
        p.setFont(valueFont);
        p.setPen(theme.mode.text);
        const QRectF valueBox(cell.left() + 4, top + statIconSize + 2, cell.width() - 8, valueMetrics.height());
        p.drawText(valueBox, Qt::AlignCenter, valueMetrics.elidedText(shown[i], Qt::ElideRight, int(valueBox.width())));
        p.setFont(captionFont);
        p.setPen(theme.mode.text2);
        const QRectF captionBox(cell.left() + 4, valueBox.bottom(), cell.width() - 8, captionMetrics.height());
        p.drawText(captionBox, Qt::AlignCenter,
                   captionMetrics.elidedText(words[i], Qt::ElideRight, int(captionBox.width())));
        // The test is on the slot, not the figure, so the two dividers fall between cells in
        // either direction. At a height of 84 they run from y = 16.5 to 67.5.
        if (slot > 0) {
            p.setPen(QPen(theme.mode.border, 1));
            p.drawLine(QPointF(cell.left(), card.top() + ruleInset), QPointF(cell.left(), card.bottom() - ruleInset));
        }
    }
}

void TodayStatsBanner::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Captions, cell order and colours are looked up on each paint, so a repaint is enough here.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        update();
}
