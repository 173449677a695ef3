// What a shown, idle sync pill costs: the process's CPU time per second of wall time while a
// window holding a pulsing sync pill sits on screen (offscreen platform), against a bare event
// loop with nothing shown, in the same run and alternating them, since the machine is shared
// and absolute figures drift. The pill pulses all day at a till, so this is its cost all day.
// A third round runs an empty timer at the pulse's frame rate: what waking up that often costs
// before anything is drawn, the floor under any pulse at that rate.
#include "bench_stats.h"
#include "core/theme/app_motion.h"
#include "idle_cpu.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_status_pill.h"
#include "shared/widgets/v_sync_pill.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

constexpr std::chrono::milliseconds roundLength{2000};
constexpr int rounds = 4;

double cpuPerSecond()
{
    return IdleCpu::perSecond(roundLength);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppMotion::setEnabled(true);

    // The pill as the shell's sidebar holds it: in a column of a full-size window. The window is
    // made for each pulsing round and gone during the bare one, so the baseline holds no widget.
    const auto pulsingRound = [] {
        QWidget window;
        window.setPalette(AppTheme::of(Brightness::Light).palette());
        auto *column = new QVBoxLayout(&window);
        column->addWidget(new VSyncPill(3, 0), 0, Qt::AlignTop | Qt::AlignLeft);
        window.resize(1280, 800);
        window.show();
        QCoreApplication::processEvents();
        return cpuPerSecond();
    };

    // The same kind of timer as the pulse's, at its rate, waking up to do nothing.
    const auto wakeUpRound = [] {
        QTimer timer;
        timer.setTimerType(Qt::CoarseTimer);
        QObject::connect(&timer, &QTimer::timeout, [] {});
        timer.start(VStatusPill::pulseFrameInterval);
        return cpuPerSecond();
    };

    // Settle start-up work (fonts, the first paint) before anything is timed.
    pulsingRound();
    wakeUpRound();
    cpuPerSecond();

    std::vector<double> bare;
    std::vector<double> wakeUps;
    std::vector<double> pulsing;
    for (int round = 0; round < rounds; ++round) {
        bare.push_back(cpuPerSecond());
        wakeUps.push_back(wakeUpRound());
        pulsing.push_back(pulsingRound());
        std::printf("round %d: bare event loop %.3f ms/s, empty timer at the frame rate %.3f ms/s, shown pulsing "
                    "pill %.3f ms/s\n",
                    round + 1, bare.back(), wakeUps.back(), pulsing.back());
    }
    const double bareMedian = median(bare);
    const double wakeUpMedian = median(wakeUps);
    const double pulsingMedian = median(pulsing);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("median CPU per second: bare event loop %.3f ms (%.3f%% of a core), empty timer at %d wake-ups a "
                "second %.3f ms (%.3f%% of a core), shown pulsing pill %.3f ms (%.3f%% of a core)\n",
                bareMedian, bareMedian / 10, VStatusPill::pulseFramesPerSecond, wakeUpMedian, wakeUpMedian / 10,
                pulsingMedian, pulsingMedian / 10);
    std::printf("pill against bare loop: difference %.3f ms/s, ratio %.2f; pill against the empty timer: ratio "
                "%.2f; empty timer against bare loop: ratio %.2f\n",
                pulsingMedian - bareMedian, ratio(pulsingMedian, bareMedian), ratio(pulsingMedian, wakeUpMedian),
                ratio(wakeUpMedian, bareMedian));
    return 0;
}
