// A local sync snapshot of a shop after three years (300,000 orders, 300,000 vouchers, 20,000
// products, 5,000 contacts), against a bare SELECT of the same columns of the same tables read
// to the end, alternating in one run: target at most 3 times. The longest interface-thread
// block while the snapshot runs (a 1 ms timer's longest gap): target at most 50 ms. The peak
// resident memory during the snapshot, above where it started, is printed.
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/debug/sync_snapshot.h"
#include "core/sync/debug/sync_snapshot_rows.h"
#include "core/utils/device_info.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Seeds a temporary database once, then in each round times a plain read of the synced tables and
// after it one snapshot made by the sync snapshot service from the same database. The snapshot
// runs as a coroutine on the main thread while a timer ticks there, so a late tick shows how long
// that thread was held, and each tick also samples memory. Times are summed over the rounds, while
// the block and the memory rise keep their worst round. The targets are only printed beside the
// figures: the exit code is 0 either way.
constexpr int kOrders = 300000;
constexpr int kVouchers = 300000;
constexpr int kProducts = 20000;
constexpr int kContacts = 5000;
constexpr int kRounds = 3;

// The second field of statm counts resident pages, taken here as 4 KiB each: 25,600 pages give 100
// MB. Where the file cannot be read the result is -1 each time, so a difference of two samples
// comes out as 0.
double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLong()) * 4.0 / 1024.0 : -1;
}

void seed(AppDatabase &db)
{
    // Blocks until the one transaction holding all the inserts is through, so the first round
    // finds the full tables.
    QCoro::waitFor(db.run([](SqlConnection &c) {
        c.transaction([&] {
            // Times in seconds, as the device stores them, over three years.
            const qint64 start = 1704067200;
            for (int i = 0; i < kProducts; ++i)
                c.execute(u"INSERT INTO products (id, server_id, name, code, selling_price, purchase_price, quantity, "
                          u"tax, active, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 15, 1, ?)"_qs,
                          {u"p-%1"_qs.arg(i), qint64(i + 1), u"{\"en\":\"Product %1\",\"ar\":\"منتج %1\"}"_qs.arg(i),
                           u"P-%1"_qs.arg(100000 + i), 5.0 + i % 50, 3.25 + i % 40, double(i % 120),
                           start + qint64(i) * 4000});
            for (int i = 0; i < kContacts; ++i)
                c.execute(u"INSERT INTO contacts (id, server_id, name, phone, email, is_customer, is_supplier, "
                          u"updated_at) VALUES (?, ?, ?, ?, ?, 1, 0, ?)"_qs,
                          {u"c-%1"_qs.arg(i), qint64(i + 1), u"Customer %1"_qs.arg(i), u"05%1"_qs.arg(10000000 + i),
                           u"c%1@shop.test"_qs.arg(i), start + qint64(i) * 9000});
            // References wrap round the contacts, so each one exists: order 5,003 belongs to c-3,
            // and every contact gets 60 orders. Paid equals the order amount, 63.5 for that order.
            for (int i = 0; i < kOrders; ++i)
                c.execute(
                    u"INSERT INTO orders (id, server_id, order_amount, total_tax, total_discount, order_status, "
                    u"payment_method, customer_id, paid_amount) VALUES (?, ?, ?, ?, 0, 'completed', 'cash', ?, ?)"_qs,
                    {u"o-%1"_qs.arg(i), qint64(i + 1), 10.5 + i % 90, 1.575 + i % 13, u"c-%1"_qs.arg(i % kContacts),
                     10.5 + i % 90});
            // One voucher every 300 seconds: 300,000 of them span 90,000,000 seconds, about 1,041
            // days.
            for (int i = 0; i < kVouchers; ++i)
                c.execute(
                    u"INSERT INTO vouchers (id, server_id, voucher_number, type, status, contact_id, "
                    u"total_amount, tax_amount, voucher_date, created_at) VALUES (?, ?, ?, 'receipt', 'approved', "
                    u"?, ?, ?, ?, ?)"_qs,
                    {u"v-%1"_qs.arg(i), qint64(i + 1), u"RV-%1"_qs.arg(i + 1), u"c-%1"_qs.arg(i % kContacts),
                     10.5 + i % 90, 1.5 + i % 7, start + qint64(i) * 300, start + qint64(i) * 300});
        });
    }));
}

// The bare read: the same SELECTs the snapshot makes, every value read, nothing done with it.
qint64 bareSelect(AppDatabase &db)
{
    return QCoro::waitFor(db.run([](SqlConnection &c) {
        qint64 values = 0;
        for (const SnapshotRows::Entity &entity : SnapshotRows::entities()) {
            QStringList columns{u"rowid"_qs, u"\"server_id\""_qs};
            QStringList present;
            // SQLite returns no rows here for a table that does not exist, so such an entity is
            // skipped below just like one without a server_id.
            for (const SqlRow &row : c.select(u"PRAGMA table_info(\"%1\")"_qs.arg(QString::fromLatin1(entity.table))))
                present.append(row.text(u"name"));
            if (!present.contains(u"server_id"_qs))
                continue;
            // Naming a column the table lacks would make the whole SELECT fail, so only those
            // present are asked for; foreign key columns are left out too.
            for (const char *column : entity.columns)
                if (present.contains(QString::fromLatin1(column)) &&
                    !SnapshotRows::isForeignKeyColumn(QString::fromLatin1(column)))
                    columns.append(u"\"%1\""_qs.arg(QString::fromLatin1(column)));
            c.forEachRow(u"SELECT %1 FROM \"%2\" WHERE \"server_id\" IS NOT NULL ORDER BY \"server_id\""_qs.arg(
                             columns.join(u", "_qs), QString::fromLatin1(entity.table)),
                         {}, [&](const SqlRow &row) { values += qint64(row.values().size()); });
        }
        return values;
    }));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Declared before the scope, so it is destroyed after it: the folder goes only once the scope
    // that works in it is gone.
    QTemporaryDir dir;
    auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(u"bench.ini"_qs));
    // Has to come before the next statement, which moves the preferences into the scope and leaves
    // this pointer null.
    DeviceInfo::init(*preferences);
    AppScope scope(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
    AppDatabase &db = scope.appDatabase();
    QElapsedTimer seeding;
    seeding.start();
    seed(db);
    std::printf("seeded %d orders, %d vouchers, %d products, %d contacts in %lld ms\n", kOrders, kVouchers, kProducts,
                kContacts, seeding.elapsed());

    SyncSnapshotService &service = scope.syncSnapshotService();
    qint64 bareTotal = 0, snapTotal = 0, worstBlock = 0;
    double worstPeak = 0;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer t;
        t.start();
        const qint64 values = bareSelect(db);
        const qint64 bare = t.elapsed();

        // The interface thread's longest gap and the memory above the start, sampled each tick.
        const double before = residentMb();
        // Starting from the first sample keeps the rise printed for the round from going below
        // zero.
        double peak = before;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QElapsedTimer since;
        qint64 longest = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // restart() returns the time since the last tick and begins the next gap at once, so
            // no time falls between gaps. Ticks at 1, 2 and 40 ms leave 38 as the longest.
            longest = std::max(longest, since.restart());
            peak = std::max(peak, residentMb());
        });
        bool done = false;
        SyncSnapshotResult result;
        // The coroutine reaches its captures through this closure, so the closure is a named local
        // that outlives the loop below; a temporary would be gone after the first suspension.
        auto run = [&]() -> QCoro::Task<void> {
            auto made = service.generate(u"bench"_qs, false, u"bench.example"_qs);
            result = co_await made;
            done = true;
        };
        // The clocks and the timer start before run(), because a QCoro task begins at once:
        // whatever it does before first suspending happens inside that call and must count.
        t.restart();
        since.start();
        tick.start();
        auto running = run();
        // Waiting for events sleeps rather than spins, and the running tick wakes it regularly, so
        // done is soon checked again.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        // The stretch after the last tick has not been counted by any tick, so a block at the very
        // end is added here.
        longest = std::max(longest, since.elapsed());
        const qint64 snap = t.elapsed();
        peak = std::max(peak, residentMb());
        // The size is taken before the purge that follows; a file that does not exist counts as 0.
        const qint64 bytes = QFileInfo(result.localFile).size();
        service.purge();

        bareTotal += bare;
        snapTotal += snap;
        worstBlock = std::max(worstBlock, longest);
        worstPeak = std::max(worstPeak, peak - before);
        std::printf("round %d: bare select %lld ms (%lld values), local snapshot %lld ms (%.2fx, file %.1f MB), "
                    "longest UI block %lld ms, peak memory +%.1f MB (%.1f MB resident)\n",
                    round + 1, bare, values, snap, double(snap) / double(std::max<qint64>(1, bare)),
                    double(bytes) / 1048576.0, longest, peak - before, peak);
    }
    // The ratio is of the sums, so longer rounds weigh more: snapshots of 900, 1,000 and 1,100 ms
    // against reads of 400, 500 and 600 ms give 3,000 / 1,500 = 2.00x. The floor of 1 ms avoids a
    // division by zero.
    std::printf("local snapshot against bare select: %lld ms / %lld ms = %.2fx (target <= 3x); longest UI block "
                "%lld ms (target <= 50 ms); peak memory +%.1f MB\n",
                snapTotal, bareTotal, double(snapTotal) / double(std::max<qint64>(1, bareTotal)), worstBlock,
                worstPeak);
    return 0;
}
