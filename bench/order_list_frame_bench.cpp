// The order list over 50,000 orders and 150,000 lines in a 1280 by 800 window (offscreen
// platform):
//  - from building the screen, as its route does, to its first completed paint with the cards'
//    figures (item count, first product, profit) and today's banner filled, against a bare read
//    of the same first page and its figures straight from SQLite, alternating;
//  - the longest block of the UI thread while the list is scrolled from its top to its last card
//    (a 1 ms timer notes the largest gap between its ticks), against the same timer's largest gap
//    over the same time with nothing to do.
#include "longest_gap.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"

#include "core/router/router.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/orders/ui/widgets/today_stats_banner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 5;
constexpr int kScrollSteps = 300;

void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

template <class F> void until(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every row in view read with its figures.
bool visibleRowsRead(OrderListScreen *screen)
{
    QListView *list = screen->listView();
    const QModelIndex first = list->indexAt(QPoint(20, 20));
    const QModelIndex last = list->indexAt(QPoint(20, list->viewport()->height() - 20));
    if (!first.isValid())
        return false;
    const int end = last.isValid() ? last.row() : first.row();
    OrderListModel *model = screen->model();
    for (int row = first.row(); row <= end; ++row)
        if (!model->orderAt(row) || !model->figuresAt(row))
            return false;
    return true;
}

// Built as the route builds it, to the first paint with its cards' figures and the banner.
double openScreen(OfflineBenchScope &b, QWidget &window, OrderListScreen *&screen)
{
    QElapsedTimer timer;
    timer.start();
    screen = new OrderListScreen(*b.scope);
    window.layout()->addWidget(screen);
    OrderListModel *model = screen->model();
    until([&] {
        if (model->status() == OrderListModel::Status::error)
            return true;
        return screen->view() == OrderListScreen::View::rows &&
               screen->banner()->state() != TodayStatsBanner::State::loading && visibleRowsRead(screen);
    });
    if (model->status() == OrderListModel::Status::error) {
        std::fprintf(stderr, "the list did not load: %s\n", qPrintable(model->error()));
        std::exit(1);
    }
    screen->listView()->viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The same first page and its figures, read by bare statements.
double barePage(OfflineBenchScope &b)
{
    QElapsedTimer timer;
    timer.start();
    auto reading = b.db().run([](SqlConnection &c) {
        const SqlRows page = c.select(QStringLiteral("SELECT * FROM orders ORDER BY created_at DESC, id DESC LIMIT 100"));
        QStringList ids;
        for (const SqlRow &row : page)
            ids << row.text(u"id");
        const QString json = QStringLiteral("[\"") + ids.join(QStringLiteral("\",\"")) + QStringLiteral("\"]");
        const SqlRows figures = c.select(
            QStringLiteral("SELECT order_id, SUM(quantity), SUM((price - purchase_price) * quantity - discount), "
                           "MIN(rowid) FROM order_items WHERE order_id IN (SELECT value FROM json_each(?)) "
                           "GROUP BY order_id"),
            {json});
        return int(page.size() + figures.size());
    });
    const int rows = QCoro::waitFor(reading);
    if (rows == 0) {
        std::fprintf(stderr, "the bare read found nothing\n");
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OfflineBenchScope bench;
    const OrderBenchData data = QCoro::waitFor(OrderBenchSeed::seed(bench.db()));

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1280, 800);
    window.show();
    drain();

    std::vector<double> screenMs, bareMs;
    for (int round = 0; round < kRounds; ++round) {
        OrderListScreen *screen = nullptr;
        screenMs.push_back(openScreen(bench, window, screen));
        delete screen;
        drain();
        bareMs.push_back(barePage(bench));
        drain();
    }
    std::printf("order list to its first completed paint, %d orders and %d lines: median %.1f ms (worst %.1f ms, "
                "target 250 ms); baseline, the first page and its figures by bare statements: median %.1f ms\n",
                data.orders, data.lines, median(screenMs), *std::max_element(screenMs.begin(), screenMs.end()),
                median(bareMs));

    // Scrolling from the top to the last card, every step painted once its rows are read.
    OrderListScreen *screen = nullptr;
    openScreen(bench, window, screen);
    drain();
    QScrollBar *bar = screen->listView()->verticalScrollBar();
    QElapsedTimer scrolling;
    scrolling.start();
    const qint64 scrollBlock = longestGapDuring([&] {
        for (int step = 1; step <= kScrollSteps; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / kScrollSteps));
            until([&] { return visibleRowsRead(screen); });
            QCoreApplication::processEvents();
        }
    });
    const qint64 scrollMs = scrolling.elapsed();
    const qint64 idleBlock = longestGapDuring([&] {
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < scrollMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    });
    std::printf("scrolling through %d orders in %d steps (%lld ms): longest UI-thread block %lld ms (target 16 ms); "
                "baseline, the same timer idle: %lld ms; held pages at the end: %d\n",
                data.orders, kScrollSteps, scrollMs, scrollBlock, idleBlock, screen->model()->heldPages());
    delete screen;
    return 0;
}
