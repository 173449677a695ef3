// The contact CSV import on a device whose link is down, so every contact is queued and nothing
// is sent: a file of 5,000 rows read and imported through ContactImportService (each row its
// contact and its queued creation in one transaction, one after the other), against a bare loop
// on the same scope that writes the same contact rows and queue rows, one transaction per row,
// through the same database worker. The two alternate, five rounds each; the figure is rows per
// second of each and their ratio, medians of the rounds.
#include "bench_stats.h"
#include "offline_bench_scope.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/connectivity_source.h"
#include "core/utils/device_info.h"
#include "features/contacts/data/contact_import_service.h"
#include "features/contacts/data/contact_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 5000;
constexpr int kRounds = 5;

class BenchLinks final : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityReport> check() override
    {
        ConnectivityReport none{LinkKind::none};
        co_return none;
    }
};

QString writeFile(const QString &path)
{
    QByteArray bytes = "\xEF\xBB\xBF"
                       "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),Is Employee (1/0),Tax Number";
    for (int i = 0; i < kRows; ++i)
        bytes += "\r\nContact " + QByteArray::number(i) + ",05" + QByteArray::number(10000000 + i) +
                 ",c" + QByteArray::number(i) + "@shop.test,\"Street " + QByteArray::number(i) + ", Riyadh\"," +
                 (i % 3 == 0 ? "0,1,0," : "1,0,0,") + "3000" + QByteArray::number(i);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the bench file could not be written");
    return path;
}

// The same rows as the import makes, each with its queue row, without the file or the service.
QCoro::Task<void> bareLoop(AppScope &scope)
{
    for (int i = 0; i < kRows; ++i) {
        ContactFields f;
        f.name = u"Contact %1"_qs.arg(i);
        f.phone = u"05%1"_qs.arg(10000000 + i);
        f.email = u"c%1@shop.test"_qs.arg(i);
        f.address = u"Street %1, Riyadh"_qs.arg(i);
        f.isCustomer = i % 3 != 0;
        f.isSupplier = i % 3 == 0;
        f.taxNumber = u"3000%1"_qs.arg(i);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString payload = ContactRepository::createPayload(f);
        auto written = scope.syncQueueDao().transaction([f, id, payload](SqlConnection &c, SyncQueueDao::Writer &q) {
            c.execute(u"INSERT INTO contacts (id, name, phone, email, address, is_customer, is_supplier, is_employee, "
                      u"tax_number, balance, synced, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, 0, 0, "
                      u"strftime('%s','now'), strftime('%s','now'))"_qs,
                      {id, f.name, *f.phone, *f.email, *f.address, qint64(f.isCustomer), qint64(f.isSupplier),
                       *f.taxNumber});
            q.enqueue(QueuedChange(u"/contacts"_qs, id, u"contact"_qs, u"POST"_qs, u"create"_qs, payload));
        });
        co_await written;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope shop(std::make_unique<BenchLinks>());
    const QString path = writeFile(shop.dir.filePath(QStringLiteral("contacts.csv")));
    ContactImportService &importer = shop.scope->service<ContactImportService>();
    std::vector<double> imported, bare;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        const ContactImportResult result = QCoro::waitFor(orFatal(importer.importFromCsv(path)));
        const double importSeconds = double(t.nsecsElapsed()) / 1e9;
        if (result.imported != kRows)
            qFatal("the import made %d contacts", result.imported);
        t.restart();
        QCoro::waitFor(orFatal(bareLoop(*shop.scope)));
        const double bareSeconds = double(t.nsecsElapsed()) / 1e9;
        imported.push_back(kRows / importSeconds);
        bare.push_back(kRows / bareSeconds);
        std::printf("round %d: import %.0f rows/s, bare loop %.0f rows/s\n", round + 1, imported.back(), bare.back());
    }
    const double importRate = median(imported);
    const double bareRate = median(bare);
    std::printf("CSV import of %d rows: %.0f rows/s; bare contact and queue inserts: %.0f rows/s; ratio %.2f\n", kRows,
                importRate, bareRate, bareRate / importRate);
    return 0;
}
