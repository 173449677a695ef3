// What an open dashboard costs at rest: the process's CPU time per second of wall time while the
// shell shows the dashboard (offscreen platform, its figures computed and shown, the engine
// paused), against the same shell showing a page not built yet, in the same run and alternating
// them, since the machine is shared and absolute figures drift. A round lasts a little over the
// sync bar's 30 s repaint, so every dashboard round holds one tick of it. A dashboard stays open
// all day at a till, so this is its cost all day.
#include "app/app_routes.h"
#include "bench_stats.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/ui/screens/dashboard_screen.h"
#include "idle_cpu.h"
#include "offline_bench_scope.h"
#include "order_bench_data.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

constexpr std::chrono::milliseconds roundLength{31000};
constexpr int rounds = 3;

void settle(std::chrono::milliseconds span)
{
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppMotion::setEnabled(true);
    AppTheme::apply(app, Brightness::Light);
    AppLocalizations::setActive(QStringLiteral("en"));

    OfflineBenchScope bench;
    must(OrderBenchSeed::seed(bench.db(), 2000, 3));
    CurrentUserProfile profile;
    profile.serverId = 1;
    profile.name = QStringLiteral("Bench Owner");
    profile.roleId = 1;
    bench.scope->currentUserProfile().setProfile(profile);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    std::unique_ptr<Router> router = AppRoutes::makeRouter(*bench.scope, &window);
    layout->addWidget(router->view());
    window.resize(1280, 800);
    window.show();

    // The page of a screen not built yet, in the same shell.
    const QString placeholder = QStringLiteral("/hr");
    const auto show = [&](const QString &path) {
        router->go(path);
        // Opening costs what it costs; the round times what follows.
        settle(std::chrono::milliseconds(1500));
    };
    show(QStringLiteral("/dashboard"));
    if (!window.findChild<DashboardScreen *>()) {
        std::fprintf(stderr, "the dashboard did not open\n");
        return 1;
    }
    show(placeholder);

    std::vector<double> resting;
    std::vector<double> dashboard;
    for (int round = 0; round < rounds; ++round) {
        show(placeholder);
        resting.push_back(IdleCpu::perSecond(roundLength));
        show(QStringLiteral("/dashboard"));
        dashboard.push_back(IdleCpu::perSecond(roundLength));
        std::printf("round %d: shell on a placeholder page %.3f ms/s, shell on the dashboard %.3f ms/s\n", round + 1,
                    resting.back(), dashboard.back());
        std::fflush(stdout);
    }
    const double restingMedian = median(resting);
    const double dashboardMedian = median(dashboard);
    std::printf("median CPU per second: placeholder page %.3f ms (%.3f%% of a core), dashboard %.3f ms (%.3f%% of a "
                "core); the dashboard costs %.3f%% of a core more\n",
                restingMedian, restingMedian / 10, dashboardMedian, dashboardMedian / 10,
                (dashboardMedian - restingMedian) / 10);
    return 0;
}
