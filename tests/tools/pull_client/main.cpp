// The application's product pull as a separate process, for the tests that kill it with SIGKILL
// in the middle of a page walk.
//
//   pull_client DATA_DIR BASE_DOMAIN TENANT TOKEN
//       Opens the database in DATA_DIR signed in to TENANT (reached through BASE_DOMAIN) with
//       TOKEN, runs one product pull and prints "pulled".
//
// It gives up after a minute (exit code 3), so a test that fails to kill it leaves nothing
// running.

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/pull/product_pull.h"
#include "core/sync/pull/pull_context.h"
#include "core/utils/device_info.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<int> run(AppScope &scope, QString tenant, QString token)
{
    auto signingIn = scope.authNotifier().setAuth(tenant, token);
    co_await signingIn;
    PullIdMaps maps;
    PullContext ctx{scope.appDatabase(), scope.tenantHttpClient(), scope.preferences(), maps};
    auto pulling = ProductPull::run(ctx);
    co_await pulling;
    std::printf("pulled\n");
    std::fflush(stdout);
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: pull_client DATA_DIR BASE_DOMAIN TENANT TOKEN\n");
        return 2;
    }
    const QString dataDir = args[1];
    auto preferences = std::make_unique<SettingsPreferences>(QDir(dataDir).filePath(u"prefs.ini"_qs));
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), args[2]);
    DeviceInfo::init(*preferences);
    AppScope scope(dataDir, std::move(preferences), std::make_unique<MemorySecureStore>());
    QTimer::singleShot(60000, &app, [] { std::_Exit(3); });

    int code = 1;
    [](AppScope &scope, QString tenant, QString token, int &code) -> QCoro::Task<void> {
        try {
            QCoro::Task<int> pass = run(scope, tenant, token);
            code = co_await pass;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "pull_client: %s\n", e.what());
        }
        QCoreApplication::exit(code);
    }(scope, args[3], args[4], code);
    return app.exec();
}
