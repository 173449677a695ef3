// The application's push side as a separate process, for the tests that kill it with SIGKILL in
// the middle of a push.
//
//   push_client DATA_DIR BASE_DOMAIN TENANT TOKEN [--enqueue N | --categories N | --payments N]
//       Opens the database in DATA_DIR signed in to TENANT (reached through BASE_DOMAIN) with
//       TOKEN. With --enqueue it first writes N contacts, each with its queued creation, and
//       prints "queued"; --categories does the same with N categories, which go in a batch.
//       --payments prints "paying" and records N supplier payments as the payment sheet does,
//       each posted at once, then prints "paid".
//       Then it runs one push pass and prints "pushed".
//
// It gives up after a minute (exit code 3), so a test that fails to kill it leaves nothing
// running.

#include "core/api/service_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/connectivity_source.h"
#include "core/utils/device_info.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTimer>
#include <QUuid>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The loopback server is always within reach, whatever links this machine has.
class AlwaysWired : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityReport> check() override { co_return ConnectivityReport{LinkKind::ethernet}; }
};

// A payable and a cash account and a supplier, all known to the server, each paid `count` times.
QCoro::Task<void> recordPayments(AppScope &scope, int count)
{
    auto seeding = scope.appDatabase().transaction([](SqlConnection &c) {
        c.execute(u"INSERT INTO accounts (id, server_id, code, name, type, nature, default_for, synced) VALUES "
                  "('acc-payable', '201', '2100', 'Accounts payable', 'liability', 'credit', 'accounts_payable', 1), "
                  "('acc-cash', '101', '1110', 'Main cash', 'asset', 'debit', NULL, 1)"_qs);
        c.execute(u"INSERT INTO contacts (id, server_id, name, is_supplier, synced) "
                  "VALUES ('sup-nile', '31', 'Nile Traders', 1, 1)"_qs);
    });
    co_await seeding;
    say("paying");
    for (int i = 0; i < count; ++i) {
        auto recording = scope.service<SupplierPaymentRepository>().recordPayment(u"sup-nile"_qs, u"acc-cash"_qs,
                                                                                  40 + i, DateTime::now(), u"cash"_qs);
        co_await recording;
    }
    say("paid");
}

QCoro::Task<int> run(AppScope &scope, QString tenant, QString token, int enqueue, bool categories, bool payments)
{
    auto signingIn = scope.authNotifier().setAuth(tenant, token);
    co_await signingIn;
    if (payments) {
        auto paying = recordPayments(scope, enqueue);
        co_await paying;
    } else if (enqueue > 0) {
        auto writing = scope.syncQueueDao().transaction([enqueue, categories](SqlConnection &c,
                                                                              SyncQueueDao::Writer &queue) {
            for (int i = 0; i < enqueue; ++i) {
                const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                if (categories) {
                    const QString name = u"Shelf %1"_qs.arg(i + 1);
                    c.execute(u"INSERT INTO categories (id, name) VALUES (?, ?)"_qs, {id, name});
                    queue.enqueue(
                        {u"/category/store"_qs, id, u"category"_qs, u"POST"_qs, u"create"_qs,
                         QString::fromStdString(
                             nlohmann::ordered_json{{"id", id.toStdString()}, {"name", name.toStdString()}}.dump())});
                    continue;
                }
                const QString name = u"Customer %1"_qs.arg(i + 1);
                c.execute(u"INSERT INTO contacts (id, name, is_customer, synced) VALUES (?, ?, 1, 0)"_qs, {id, name});
                queue.enqueue({u"/contact/store"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs,
                               QString::fromStdString(nlohmann::ordered_json{
                                   {"id", id.toStdString()},
                                   {"name", name.toStdString()},
                                   {"is_customer", true}}.dump())});
            }
        });
        co_await writing;
        say("queued");
    }
    auto pushPass = scope.syncEngine().pushPending();
    co_await pushPass;
    say("pushed");
    co_return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(
            stderr,
            "usage: push_client DATA_DIR BASE_DOMAIN TENANT TOKEN [--enqueue N | --categories N | --payments N]\n");
        return 2;
    }
    const QString dataDir = args[1];
    const bool categories = args.size() >= 7 && args[5] == u"--categories";
    const bool payments = args.size() >= 7 && args[5] == u"--payments";
    const int enqueue = args.size() >= 7 && (args[5] == u"--enqueue" || categories || payments) ? args[6].toInt() : 0;
    auto preferences = std::make_unique<SettingsPreferences>(QDir(dataDir).filePath(u"prefs.ini"_qs));
    preferences->setString(QString::fromLatin1(ServiceSettings::baseDomainKey), args[2]);
    DeviceInfo::init(*preferences);
    AppScope scope(dataDir, std::move(preferences), std::make_unique<MemorySecureStore>());
    if (payments)
        scope.setConnectivitySource(std::make_unique<AlwaysWired>());
    QTimer::singleShot(60000, &app, [] { std::_Exit(3); });

    int code = 1;
    [](AppScope &scope, QString tenant, QString token, int enqueue, bool categories, bool payments,
       int &code) -> QCoro::Task<void> {
        try {
            QCoro::Task<int> pass = run(scope, tenant, token, enqueue, categories, payments);
            code = co_await pass;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "push_client: %s\n", e.what());
        }
        QCoreApplication::exit(code);
    }(scope, args[3], args[4], enqueue, categories, payments, code);
    return app.exec();
}
