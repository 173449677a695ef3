// The voucher list over 50,000 vouchers in a 1280 by 800 window (offscreen platform):
//  - from building the screen, as its route does, to its first cards painted with their
//    vouchers, against reading the whole filtered list into memory the way a watch of every row
//    would (VoucherListProvider), alternating;
//  - resident memory while the list is scrolled from the top to its last card, against the
//    resident memory a watch of every row holds.
#include "app/ledger/ledger_routes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/vouchers/providers/voucher_list_model.h"
#include "features/vouchers/providers/voucher_list_provider.h"
#include "features/vouchers/ui/screens/voucher_list_screen.h"
#include "ledger_bench_data.h"
#include "offline_bench_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Used both to seed the list and to find its last row: the scroll test waits for row kVouchers -
// 1, so the seeded count and that index must stay tied.
constexpr int kVouchers = 50000;
constexpr int kRounds = 5;
// With 50,000 cards, 400 steps move the list by about 125 cards at a time.
constexpr int kScrollSteps = 400;

void seed(OfflineBenchScope &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        LedgerBenchSeed::Plan plan;
        plan.vouchers = kVouchers;
        plan.statuses = {"draft", "approved", "cancelled", "approved"};
        // One a second, in the order written.
        plan.spread = {1'700'000'000, 1, 1};
        // The type cycles with i % 4 and the total with i % 97. For example, i = 5 gives id
        // v-000005, type PV, number PV-000005 and total 105, while i = 97 is back at total 100.
        plan.shape = [](int i, LedgerBenchSeed::Voucher &voucher) {
            const char *types[] = {"RV", "PV", "JV", "CV"};
            voucher.id = u"v-%1"_qs.arg(i, 6, 10, QLatin1Char('0'));
            voucher.type = QString::fromLatin1(types[i % 4]);
            voucher.number = u"%1-%2"_qs.arg(voucher.type).arg(i, 6, 10, QLatin1Char('0'));
            voucher.description = u"Voucher number %1 of the year"_qs.arg(i);
            voucher.total = 100.0 + i % 97;
        };
        LedgerBenchSeed::seed(c, plan);
    });
    QCoro::waitFor(seeded);
}

// Called after the window is shown and after a screen or provider is gone, so that events left
// over from one step are not counted in the next measurement.
void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Polls the condition between short passes of the event loop, because the awaited loads finish
// through events on this thread. There is no time limit, so pass a condition that is sure to come
// true.
template <class F> void until(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages, taken here as 4096 bytes each:
    // 25,600 pages give 100 MB.
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Sorts its own copy, so the caller's samples keep their order. The vector must not be empty; with
// five rounds the result is the element at index 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Route to the first cards painted with their vouchers.
double openScreen(OfflineBenchScope &b, QWidget &window, VoucherListScreen *&screen)
{
    QElapsedTimer timer;
    timer.start();
    RouteState state;
    state.path = QStringLiteral("/vouchers");
    screen = static_cast<VoucherListScreen *>(LedgerRoutes::voucherList(*b.scope, state));
    window.layout()->addWidget(screen);
    VoucherListModel *model = screen->model();
    // Having rows is not enough: voucherAt(0) stays null until the first voucher itself is loaded.
    // An error or an empty list also ends the wait, and is then reported below.
    until([&] {
        return model->status() == VoucherListModel::Status::error ||
               (model->status() == VoucherListModel::Status::rows && (model->rowCount() == 0 || model->voucherAt(0)));
    });
    if (model->status() == VoucherListModel::Status::error || model->rowCount() == 0) {
        std::fprintf(stderr, "the list did not load: %s (%d rows)\n", qPrintable(model->error()), model->rowCount());
        std::exit(1);
    }
    // repaint() paints at once, whereas update() would only schedule it, so the painting falls
    // inside the measured time.
    screen->listView()->viewport()->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

double readEveryRow(OfflineBenchScope &b)
{
    QElapsedTimer timer;
    timer.start();
    VoucherListProvider provider(*b.scope);
    until([&] { return !provider.state().loading; });
    // The elapsed time is read before the provider is destroyed, so freeing the rows is not
    // counted.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication is constructed, since the platform plugin is chosen there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OfflineBenchScope bench;
    seed(bench);

    QWidget window;
    new QVBoxLayout(&window);
    window.resize(1280, 800);
    window.show();
    drain();

    std::vector<double> screenMs, baselineMs;
    for (int round = 0; round < kRounds; ++round) {
        VoucherListScreen *screen = nullptr;
        screenMs.push_back(openScreen(bench, window, screen));
        // The screen is gone before the baseline is timed, so the two never compete for the event
        // loop.
        delete screen;
        drain();
        baselineMs.push_back(readEveryRow(bench));
        drain();
    }
    std::printf("route to first painted cards, %d vouchers: median %.1f ms (worst %.1f ms); "
                "baseline, every row read into memory: median %.1f ms\n",
                kVouchers, median(screenMs), *std::max_element(screenMs.begin(), screenMs.end()), median(baselineMs));

    // Memory while scrolling to the end.
    VoucherListScreen *screen = nullptr;
    openScreen(bench, window, screen);
    drain();
    const double start = residentMb();
    double peak = start;
    QScrollBar *bar = screen->listView()->verticalScrollBar();
    VoucherListModel *model = screen->model();
    for (int step = 1; step <= kScrollSteps; ++step) {
        // The product is formed in 64 bits because maximum times 400 can pass the int range:
        // 8,000,000 * 400 is 3,200,000,000. The last step lands exactly on the maximum.
        bar->setValue(int(qint64(bar->maximum()) * step / kScrollSteps));
        screen->listView()->viewport()->repaint();
        const QModelIndex shown = screen->listView()->indexAt(QPoint(20, 20));
        // Waits for the card near the top left corner to have its voucher, so the next repaint
        // draws real content before memory is sampled. A point with no card under it needs no
        // wait.
        until([&] { return !shown.isValid() || model->voucherAt(shown.row()); });
        screen->listView()->viewport()->repaint();
        peak = std::max(peak, residentMb());
    }
    until([&] { return model->voucherAt(kVouchers - 1) != nullptr; });
    const double end = residentMb();
    peak = std::max(peak, end);
    delete screen;
    drain();

    const double before = residentMb();
    double held = 0;
    {
        VoucherListProvider provider(*bench.scope);
        until([&] { return !provider.state().loading; });
        // Read while the provider is still alive, since its rows are released at the end of this
        // block.
        held = residentMb() - before;
    }
    std::printf("resident memory scrolling to the last of %d cards: start %.1f MB, end %.1f MB, peak %.1f MB "
                "(growth %.1f MB); baseline, every row held: +%.1f MB\n",
                kVouchers, start, end, peak, peak - start, held);
    return 0;
}
