// The reconciliation page over the report of three years' growth: 275,000 orders the server's
// capped list no longer holds, in a 1280 by 800 window (offscreen platform):
//  - from the report reaching the page (as a scan ends) to the first completed paint of its
//    summary and cards, against the same page handed a report without differences, alternating;
//  - the longest block of the UI thread while the list is narrowed to one kind, then to all
//    again, and scrolled from its top to its last card (a 1 ms timer notes the largest gap
//    between its ticks), against the same timer's largest gap over the same time idle.
#include "offline_bench_scope.h"

#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/ui/screens/reconciliation_screen.h"
#include "features/reconcile/ui/widgets/divergence_card_view.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kDifferences = 275000;
constexpr int kScrollSteps = 200;

void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::shared_ptr<const DivergenceReport> grownReport()
{
    auto report = std::make_shared<DivergenceReport>();
    report->divergences.reserve(kDifferences);
    // Each keeps its local row as a scan does, so a card makes its title when it is painted.
    const auto columns = std::make_shared<const SqlColumns>(
        QStringList{u"id"_qs, u"server_id"_qs, u"order_amount"_qs, u"order_status"_qs});
    for (int i = 0; i < kDifferences; ++i) {
        auto d = std::make_shared<Divergence>();
        d->entity = QStringLiteral("orders");
        d->id = QString::number(100000 + i);
        d->localUuid = QStringLiteral("local-%1").arg(i);
        d->localRow = SqlRow(columns, {*d->localUuid, d->id, 40.0 + i % 500, u"completed"_qs});
        d->subtitle = QStringLiteral("completed");
        d->category = i % 10 ? DivergenceCategory::onlyLocal : DivergenceCategory::modifiedDiffers;
        d->cause = DivergenceCause::unknown;
        d->suggestedFix = DivergenceFixAction::manual;
        d->severity = DivergenceSeverity::manual;
        report->divergences.push_back(std::move(d));
    }
    DivergenceSummary &s = report->summary;
    s.totalLocalRows = 300000;
    s.totalServerRows = 25000;
    s.inSyncCount = 25000;
    s.divergenceCount = kDifferences;
    s.byCategory = {{DivergenceCategory::onlyLocal, kDifferences - kDifferences / 10},
                    {DivergenceCategory::onlyServer, 0},
                    {DivergenceCategory::modifiedDiffers, kDifferences / 10},
                    {DivergenceCategory::duplicateLocal, 0},
                    {DivergenceCategory::unsyncedLocal, 0}};
    s.byEntity = {{QStringLiteral("orders"), kDifferences}};
    s.partial = true;
    s.partialReason = QStringLiteral("page cap reached for orders");
    return report;
}

std::shared_ptr<const DivergenceReport> emptyReport()
{
    auto report = std::make_shared<DivergenceReport>();
    report->summary.inSyncCount = 25000;
    for (DivergenceCategory category : allDivergenceCategories)
        report->summary.byCategory.emplace_back(category, 0);
    return report;
}

// The report handed to the page, to its first paint with the summary and the cards in view.
double firstFrame(DivergenceReportNotifier &reports, ReconciliationScreen &screen,
                  const std::shared_ptr<const DivergenceReport> &report)
{
    reports.publish(DivergenceReportNotifier::Status::loading);
    drain();
    QElapsedTimer timer;
    timer.start();
    reports.publish(DivergenceReportNotifier::Status::data, report);
    screen.cards()->viewport()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const auto [first, last] = screen.cards()->paintedRows();
    if (!report->divergences.empty() && last < first) {
        std::fprintf(stderr, "no card was painted\n");
        std::exit(1);
    }
    return ms;
}

qint64 longestGap(const std::function<void()> &work)
{
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer since;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
    since.start();
    tick.start();
    work();
    return std::max(longest, since.elapsed());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    OfflineBenchScope bench;
    const std::shared_ptr<DivergenceReportNotifier> reports = bench.scope->service<DivergenceReportNotifier>();

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *screen = new ReconciliationScreen(*bench.scope, &window);
    layout->addWidget(screen);
    window.resize(1280, 800);
    window.show();
    // The page's own first scan finds nothing to ask; let it end before the report is handed over.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 2000 && screen->view() == ReconciliationScreen::View::loading)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    drain();

    const auto grown = grownReport();
    const auto none = emptyReport();
    std::vector<double> grownMs, emptyMs;
    for (int round = 0; round < kRounds; ++round) {
        grownMs.push_back(firstFrame(*reports, *screen, grown));
        emptyMs.push_back(firstFrame(*reports, *screen, none));
    }

    reports->publish(DivergenceReportNotifier::Status::data, grown);
    drain();
    const qint64 busyGap = longestGap([&] {
        screen->setCategoryFilter(DivergenceCategory::modifiedDiffers);
        drain();
        screen->setCategoryFilter(std::nullopt);
        drain();
        QScrollBar *bar = screen->cards()->verticalScrollBar();
        for (int step = 1; step <= kScrollSteps; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / kScrollSteps));
            screen->cards()->viewport()->repaint();
            drain();
        }
    });
    QElapsedTimer idle;
    const qint64 idleGap = longestGap([&] {
        idle.start();
        while (idle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    });

    std::printf("reconciliation cards, first frame of %d differences: %.1f ms median (%d rounds); "
                "a report without differences: %.1f ms; ratio %.2f\n",
                kDifferences, median(grownMs), kRounds, median(emptyMs), median(grownMs) / median(emptyMs));
    std::printf("longest UI block, filtering and scrolling %d cards: %lld ms; idle: %lld ms\n", kDifferences,
                static_cast<long long>(busyGap), static_cast<long long>(idleGap));
    return 0;
}
