/*
 * Shows one of two charts under a toggle and fades the new one in when the kind changes. A tap
 * does not swap anything by itself: it goes to the callback as 0 or 1, and the owner answers with
 * showType(), which sets the toggle and, for a new kind, the stack. The labels are kept apart from
 * the segment values and are picked again when the language or the direction changes.
 */
#include "features/dashboard/ui/widgets/revenue_charts_switcher_view.h"

#include "core/theme/app_motion.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_segmented_control.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
// The values tell the segments apart in code and are not shown, so a translated label cannot break
// the comparison in the callback.
const QString trendValue = QStringLiteral("trend");
const QString monthlyValue = QStringLiteral("monthly");
} // namespace

RevenueChartsSwitcherView::RevenueChartsSwitcherView(QWidget *trend, QWidget *monthly,
                                                     std::function<void(int)> onChosen, QWidget *parent)
    : QWidget(parent),
      m_toggle(new VSegmentedControl({{trendValue, QString()}, {monthlyValue, QString()}},
                                     [onChosen](const QString &value) {
                                         // The callback may be empty; the tap is then not passed
                                         // on.
                                         if (onChosen)
                                             onChosen(value == trendValue ? 0 : 1);
                                     },
                                     this)),
      m_charts(new QStackedLayout()), m_trend(trend), m_monthly(monthly)
{
    setObjectName(QStringLiteral("revenueChartsSwitcher"));
    m_toggle->setObjectName(QStringLiteral("chartTypeToggle"));
    m_toggle->setMaximumWidth(toggleWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *toggleRow = new QHBoxLayout();
    toggleRow->setContentsMargins(0, 0, 0, 0);
    // The stretch pushes the toggle to the end of the line, which is the left side in a
    // right-to-left layout.
    toggleRow->addStretch(1);
    toggleRow->addWidget(m_toggle);
    column->addLayout(toggleRow);
    // A chart that already has a name keeps it; only a nameless one gets the segment's value.
    m_trend->setObjectName(m_trend->objectName().isEmpty() ? trendValue : m_trend->objectName());
    m_monthly->setObjectName(m_monthly->objectName().isEmpty() ? monthlyValue : m_monthly->objectName());
    m_charts->addWidget(m_trend);
    m_charts->addWidget(m_monthly);
    column->addLayout(m_charts);
    // The toggle was made with empty labels, so they must be filled before it is first seen.
    relabel();
    // Agrees with the starting m_type of 0, so a first showType(0) counts no swap and starts no
    // fade.
    m_charts->setCurrentWidget(m_trend);
    m_toggle->setValue(trendValue);
}

QWidget *RevenueChartsSwitcherView::shownChart() const
{
    return m_charts->currentWidget();
}

void RevenueChartsSwitcherView::showType(int type)
{
    const int kind = type == 0 ? 0 : 1;
    // Set before the early return, so the toggle is brought in line with the owner's kind even
    // when the chart stays.
    m_toggle->setValue(kind == 0 ? trendValue : monthlyValue);
    if (kind == m_type)
        return;
    m_type = kind;
    ++m_swaps;
    QWidget *chart = kind == 0 ? m_trend : m_monthly;
    m_charts->setCurrentWidget(chart);
    fadeIn(chart);
}

void RevenueChartsSwitcherView::fadeIn(QWidget *chart)
{
    // With a duration of zero the chart simply appears, and no effect is set that would need
    // removing.
    if (AppMotion::duration(swapDuration).count() == 0)
        return;
    auto *effect = new QGraphicsOpacityEffect(chart);
    // Starts fully transparent, so the chart does not flash at full strength before the first step
    // of the fade.
    effect->setOpacity(0);
    chart->setGraphicsEffect(effect);
    QVariantAnimation *fade = AppMotion::makeAnimation(chart, swapDuration, QEasingCurve::OutCubic);
    // The effect is the context of this connection, so the updates stop by themselves once it is
    // deleted.
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant &value) { effect->setOpacity(value.toReal()); });
    // The effect goes when the fade ends, so the chart paints straight to the screen again.
    connect(fade, &QVariantAnimation::finished, chart, [chart] { chart->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void RevenueChartsSwitcherView::relabel()
{
    const QString trend = ResponsiveContext::localized(this, QStringLiteral("Sales Trend"), QStringLiteral("اتجاه المبيعات"));
    const QString monthly =
        ResponsiveContext::localized(this, QStringLiteral("Monthly Revenue"), QStringLiteral("الإيرادات الشهرية"));
    m_toggle->setLabels({trend, monthly});
}

void RevenueChartsSwitcherView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange)
        relabel();
}
