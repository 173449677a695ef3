#pragma once

#include "core/db/date_time.h"
#include "core/theme/app_colors.h"
#include "features/orders/data/today_order_stats.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AppScope;
class QStackedLayout;
class VLoadingShimmer;

// Today's figures over the order list: the number of orders, the revenue and the average
// order, from OrderRepository::getTodayStats at the clock's time (the month so far when today
// has none yet). Read once when made and again on reload (pull to refresh, Retry); it does not
// follow new orders by itself. A card-shaped skeleton stands in while they are read; a failed
// read shows "0" in each figure.
class TodayStatsBanner : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;
    enum class State { loading, figures, failed };

    static constexpr int bannerHeight = 84;
    static constexpr QColor revenueColor = app_colors_detail::argb(0xFF22C55E);
    static constexpr QColor averageColor = app_colors_detail::argb(0xFF8B5CF6);

    TodayStatsBanner(AppScope &scope, Clock clock, QWidget *parent = nullptr);

    State state() const { return m_state; }
    // The three values as shown: count, revenue, average.
    QStringList values() const;
    QStringList captions() const;

    QCoro::Task<void> reload();

    QSize sizeHint() const override;

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void display(State state, TodayOrderStats stats = {});

    AppScope &m_scope;
    Clock m_clock;
    State m_state = State::loading;
    TodayOrderStats m_stats;
    VLoadingShimmer *m_skeleton;
    quint64 m_generation = 0;
};
