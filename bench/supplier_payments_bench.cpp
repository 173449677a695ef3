// Supplier dues and payments over a busy shop's three years: 500,000 vouchers with 1,000,000
// lines, 300,000 of them on the payable account (2100) against 2,000 suppliers, one of whom has
// 5,000, and 100,000 supplier payments.
//  - getSupplierDues (awaited on the UI thread) against the one grouped join of the same lines
//    stepped on the worker and awaited the same way, alternating;
//  - the supplier's transactions and getSupplierBalance against the bare select of the same
//    lines, alternating;
//  - the payment list model's first page under a supplier-name condition (the suppliers
//    resolved, the payments counted, the first 100 read with their names, delivered on the UI
//    thread) against a bare select of those same 100 payments by id, alternating, and beside the
//    same selection written by hand; the filter sheet's live count after an edit.
// Each figure is measured on the schema as the application makes it, then again without the
// vouchers' index by contact, so what that index gives is seen beside it.
#include "bench_statements.h"
#include "bench_stats.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/json_text.h"
#include "features/supplier_payments/data/supplier_dues_repository.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "features/supplier_payments/data/supplier_payments_filter_query.h"
#include "features/supplier_payments/providers/supplier_payment_list_model.h"
#include "ledger_bench_data.h"
#include "offline_bench_scope.h"
#include "purchase_bench_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDueRounds = 15;
constexpr int kDueVouchers = 500'000; // two lines each
constexpr int kPayableEvery = 5;      // of every five vouchers, three book the payable account
constexpr int kTargetEvery = 60;      // of the payable vouchers, one in 60 is the target's
constexpr int kPayments = 100'000;
constexpr qint64 kThreeYears = 3 * 365 * 86'400;
const QString kPayable = u"acc-2100"_qs;
const QString kTarget = PurchaseBenchSeed::supplierId(7);
// What a buyer types to find a supplier's payments: "Supplier 12", "Supplier 120" to 129 and
// "Supplier 1200" to 1299 answer it.
const QString kSupplierWord = u"supplier 12"_qs;

// The index one supplier's ledger and balance start from, dropped for the second measure.
const char *const kContactIndexDrop = "DROP INDEX IF EXISTS ix_vouchers_contact_id";

const char *const kCounted = "v.status IN ('approved', 'posted') AND v.reverse_of_id IS NULL AND "
                             "v.reversed_by_voucher_id IS NULL AND v.reversed_at IS NULL";

// The dues as one grouped join: each contact's counted payable lines added up.
const QByteArray kBareDues = QByteArray("SELECT v.contact_id, SUM(vi.credit), SUM(vi.debit) "
                                        "FROM voucher_items vi JOIN vouchers v ON v.id = vi.voucher_id "
                                        "WHERE vi.account_id = ?1 AND v.contact_id IS NOT NULL AND ") +
                             kCounted + " GROUP BY v.contact_id";
// One supplier's counted payable lines, read from the supplier's vouchers.
const QByteArray kSupplierLines = QByteArray("FROM vouchers v CROSS JOIN voucher_items vi ON vi.voucher_id = v.id "
                                             "WHERE v.contact_id = ?1 AND +vi.account_id = ?2 AND ") +
                                  kCounted;
const QByteArray kBareLedger = "SELECT v.id, v.voucher_number, v.type, v.voucher_date, vi.debit, vi.credit " +
                               kSupplierLines + " ORDER BY v.voucher_date DESC";
const QByteArray kBareBalance = "SELECT COALESCE(SUM(vi.credit), 0) - COALESCE(SUM(vi.debit), 0) " + kSupplierLines;

// The payment list's selection written by hand: the suppliers of the name, their payments
// counted and the newest 100 read.
const char *const kBareSameCount =
    "SELECT COUNT(*) FROM supplier_payments WHERE supplier_id IN (SELECT id FROM contacts WHERE is_supplier = 1 "
    "AND lower(name) LIKE '%supplier 12%') AND deleted_at IS NULL";
const char *const kBareSamePage =
    "SELECT * FROM supplier_payments WHERE supplier_id IN (SELECT id FROM contacts WHERE is_supplier = 1 "
    "AND lower(name) LIKE '%supplier 12%') AND deleted_at IS NULL ORDER BY payment_date DESC, id DESC LIMIT 100";

// The supplier of payable voucher k (k counts the payable vouchers alone).
int payableSupplier(int k)
{
    if (k % kTargetEvery == 0)
        return 7;
    const int s =
        int(OrderBenchSeed::mix(std::uint32_t(k) + 0x6a09e667U) % std::uint32_t(PurchaseBenchSeed::suppliers));
    return s == 7 ? 8 : s;
}

// Three in five vouchers book the payable account: two purchases (inventory against the
// supplier) and a payment (the supplier against the cash); the rest are sales. One in 200 of
// the others is reversed; the target's are all counted.
void shapeVoucher(int n, LedgerBenchSeed::Voucher &v)
{
    const int kind = n % kPayableEvery;
    const double amount = double(n % 900) + 0.5;
    v.total = amount;
    v.description = SqlValue();
    if (kind >= 3) {
        v.number = u"RV-%1"_qs.arg(n, 6, 10, QLatin1Char('0'));
        v.type = u"POS_RV"_qs;
        v.contactId = n % 3 ? SqlValue(u"c-%1"_qs.arg(n % 500)) : SqlValue();
        v.lines = {{v.id + u"-1"_qs, u"acc-1110"_qs, u"Cash"_qs, amount, 0, SqlValue()},
                   {v.id + u"-2"_qs, u"acc-4100"_qs, u"Sales"_qs, 0, amount, SqlValue()}};
        return;
    }
    const int k = n / kPayableEvery * 3 + kind;
    const int supplier = payableSupplier(k);
    v.contactId = PurchaseBenchSeed::supplierId(supplier);
    if (supplier == 7)
        v.status = u"approved"_qs;
    else if (n % 200 == 1)
        v.reversedAt = qint64(PurchaseBenchSeed::newest - 86'400);
    const bool payment = kind == 2;
    v.number = (payment ? u"PV-%1"_qs : u"PI-%1"_qs).arg(n, 6, 10, QLatin1Char('0'));
    v.type = payment ? u"PV"_qs : u"PURCHASE"_qs;
    const QString other = payment ? u"acc-1110"_qs : u"acc-1300"_qs;
    v.lines = {
        {v.id + u"-1"_qs, kPayable, u"Accounts payable"_qs, payment ? amount : 0, payment ? 0 : amount, SqlValue()},
        {v.id + u"-2"_qs, other, payment ? u"Cash"_qs : u"Inventory"_qs, payment ? 0 : amount, payment ? amount : 0,
         SqlValue()}};
}

void seedPayments(SqlConnection &c)
{
    static const char *methods[] = {"cash", "cash", "bank", "check"};
    for (int p = 0; p < kPayments; ++p) {
        const std::uint32_t r = OrderBenchSeed::mix(std::uint32_t(p) + 0xbb67ae85U);
        const QString method = QString::fromLatin1(methods[r % 4]);
        const qint64 date = PurchaseBenchSeed::newest - qint64(r >> 4) % kThreeYears;
        c.execute(u"INSERT INTO supplier_payments (id, server_id, payment_number, supplier_id, purchase_invoice_id, "
                  "payment_account_id, amount, payment_method, check_number, payment_date, idempotency_key, "
                  "synced, created_at, deleted_at) VALUES (?, ?, ?, ?, ?, 'acc-1110', ?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                  {u"sp-%1"_qs.arg(p), QString::number(300000 + p), u"PAY-%1"_qs.arg(p, 6, 10, QLatin1Char('0')),
                   PurchaseBenchSeed::supplierId(int(r % std::uint32_t(PurchaseBenchSeed::suppliers))),
                   (r >> 8) % 5 < 3 ? SqlValue(PurchaseBenchSeed::invoiceId(int((r >> 3) % 60'000))) : SqlValue(),
                   double((r >> 12) % 5000) + 0.25, method,
                   method == u"check" ? SqlValue(u"CHK-%1"_qs.arg(p)) : SqlValue(), date, u"key-%1"_qs.arg(p),
                   qint64((r >> 20) % 10 ? 1 : 0), date, (r >> 24) % 50 == 0 ? SqlValue(date + 60) : SqlValue()});
    }
}

void seed(AppDatabase &db)
{
    QCoro::waitFor(db.run([](SqlConnection &c) {
        c.transaction([&] {
            const char *accounts[][4] = {{"acc-2100", "2100", "Accounts payable", "accounts_payable"},
                                         {"acc-1110", "1110", "Main cash", nullptr},
                                         {"acc-1300", "1300", "Inventory", nullptr},
                                         {"acc-4100", "4100", "Sales", nullptr}};
            for (const auto &a : accounts)
                c.execute(u"INSERT INTO accounts (id, code, name, type, nature, default_for, synced) "
                          "VALUES (?, ?, ?, 'asset', 'debit', ?, 1)"_qs,
                          {QString::fromLatin1(a[0]), QString::fromLatin1(a[1]), QString::fromLatin1(a[2]),
                           a[3] ? SqlValue(QString::fromLatin1(a[3])) : SqlValue()});
            PurchaseBenchSeed::seedSuppliers(c);
            LedgerBenchSeed::Plan plan;
            plan.vouchers = kDueVouchers;
            plan.statuses = {"approved", "approved", "approved", "approved", "approved",
                             "approved", "approved", "posted",   "draft",    "cancelled"};
            // Over three years and written out of date order.
            plan.spread = {PurchaseBenchSeed::newest - kThreeYears, kThreeYears / kDueVouchers, 7919};
            plan.shape = shapeVoucher;
            LedgerBenchSeed::seed(c, plan);
            seedPayments(c);
        });
        c.markTablesChanged(
            {u"accounts"_qs, u"contacts"_qs, u"vouchers"_qs, u"voucher_items"_qs, u"supplier_payments"_qs});
    }));
}

struct Pair
{
    double measuredMs = 0;
    double bareMs = 0;
    double ratio() const { return measuredMs / bareMs; }
};

template <class A, class B> Pair timePair(int warmUp, A &&measured, B &&bare)
{
    std::vector<qint64> a, b;
    alternate(warmUp, kDueRounds, measured, bare, a, b);
    return {median(a) / 1e6, median(b) / 1e6};
}

template <class F> qint64 timed(F &&work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed();
}

// The bare statement on the worker, awaited from this thread as the repository's reads are.
int bareOnWorker(AppDatabase &db, const QByteArray &sql, SqlArgs args)
{
    return QCoro::waitFor(
        db.run([&sql, args](SqlConnection &c) { return BenchStatements::stepAll(c, sql.constData(), args); }));
}

struct Figures
{
    Pair dues;
    Pair ledger;
    Pair balance;
    Pair page;
    Pair samePage;
    double countMs = 0;
    size_t suppliers = 0;
    size_t ledgerLines = 0;
    double targetBalance = 0;
    int matching = 0;
    int lastCount = 0;
};

Figures measure(AppScope &scope, AppDatabase &db)
{
    Figures f;
    SupplierDuesRepository &dues = scope.service<SupplierDuesRepository>();
    SupplierPaymentRepository &payments = scope.service<SupplierPaymentRepository>();

    int bareRows = 0;
    f.dues = timePair(
        1, [&] { return timed([&] { f.suppliers = must(dues.getSupplierDues()).size(); }); },
        [&] { return timed([&] { bareRows = bareOnWorker(db, kBareDues, {kPayable}); }); });
    if (f.suppliers != size_t(bareRows) || f.suppliers != size_t(PurchaseBenchSeed::suppliers))
        qFatal("the dues have %zu suppliers, the grouped join %d", f.suppliers, bareRows);

    f.ledger = timePair(
        1, [&] { return timed([&] { f.ledgerLines = must(dues.getSupplierTransactions(kTarget)).size(); }); },
        [&] { return timed([&] {
                  bareRows = bareOnWorker(db, kBareLedger, {kTarget, kPayable});
              }); });
    if (f.ledgerLines != size_t(bareRows) || f.ledgerLines != 5000)
        qFatal("the ledger has %zu lines, the bare select %d", f.ledgerLines, bareRows);

    f.balance = timePair(
        1, [&] { return timed([&] { f.targetBalance = must(payments.getSupplierBalance(kTarget)); }); },
        [&] { return timed([&] {
                  bareOnWorker(db, kBareBalance, {kTarget, kPayable});
              }); });

    // The first page: a new model, as the screen makes it, to its first page delivered.
    const SupplierPaymentsFilterState filter = SupplierPaymentsFilterState::empty().copyWith(
        {.supplierName = TextFilter(TextMatchMode::contains, kSupplierWord)});
    QStringList shown;
    const auto timeFirstPage = [&] {
        return timed([&] {
            SupplierPaymentListModel model(scope);
            model.setFilter(filter);
            BenchStatements::processUntil(
                [&] { return model.status() == SupplierPaymentListModel::Status::rows && model.paymentAt(0); });
            f.matching = model.rowCount();
            shown.clear();
            for (int row = 0; row < std::min(model.rowCount(), SupplierPaymentListModel::pageSize); ++row)
                shown << model.paymentAt(row)->id;
        });
    };
    const auto timeBare = [&] {
        const QString ids = jsonTextArray(shown);
        return timed([&] {
            bareRows = bareOnWorker(db,
                                    "SELECT * FROM supplier_payments WHERE id IN (SELECT value FROM json_each(?1)) "
                                    "ORDER BY payment_date DESC, id DESC",
                                    {ids});
        });
    };
    timeFirstPage();
    timeBare();
    if (bareRows != shown.size() || shown.size() != SupplierPaymentListModel::pageSize)
        qFatal("the model showed %lld payments, the bare select gave %d", qlonglong(shown.size()), bareRows);
    f.page = timePair(0, timeFirstPage, timeBare);
    f.samePage = timePair(0, timeFirstPage, [&] {
        return timed([&] {
            QCoro::waitFor(db.run([](SqlConnection &c) {
                return BenchStatements::stepAll(c, kBareSameCount) + BenchStatements::stepAll(c, kBareSamePage);
            }));
        });
    });

    // The sheet's count after an edit: a new count watch for the edited copy, to its first answer.
    std::vector<qint64> countTimes;
    for (int i = 0; i < kDueRounds; ++i) {
        const SupplierPaymentsFilterState edited =
            filter.copyWith({.paymentMethods = QStringList{i % 2 ? u"cash"_qs : u"bank"_qs}});
        bool answered = false;
        countTimes.push_back(timed([&] {
            auto watch = SupplierPaymentsFilterQuery::watchMatchCount(db, edited, [&](int n) {
                f.lastCount = n;
                answered = true;
            });
            BenchStatements::processUntil([&] { return answered; });
        }));
    }
    f.countMs = median(countTimes) / 1e6;
    return f;
}

void printPlans(AppDatabase &db)
{
    QCoro::waitFor(db.run([](SqlConnection &c) {
        const auto plan = [&](const char *what, const QByteArray &sql, const SqlArgs &args) {
            std::printf("  plan of %s:\n", what);
            c.forEachRow(u"EXPLAIN QUERY PLAN "_qs + QString::fromUtf8(sql), args,
                         [](const SqlRow &row) { std::printf("    %s\n", qPrintable(row.text(u"detail"))); });
        };
        plan("the dues", kBareDues, {kPayable});
        plan("the ledger", kBareLedger, {kTarget, kPayable});
    }));
}

void report(const char *schema, const Figures &f)
{
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };
    std::printf("%s\n", schema);
    std::printf("  getSupplierDues (%zu suppliers):      median %.2f ms; one grouped join %.2f ms; ratio %.2f "
                "(target: at most 200 ms and 1.5: %s)\n",
                f.suppliers, f.dues.measuredMs, f.dues.bareMs, f.dues.ratio(),
                verdict(f.dues.measuredMs <= 200 && f.dues.ratio() <= 1.5));
    std::printf("  supplier's transactions (%zu lines): median %.2f ms; bare select %.2f ms; ratio %.2f "
                "(target: at most 100 ms and 1.5: %s)\n",
                f.ledgerLines, f.ledger.measuredMs, f.ledger.bareMs, f.ledger.ratio(),
                verdict(f.ledger.measuredMs <= 100 && f.ledger.ratio() <= 1.5));
    std::printf("  getSupplierBalance (%.2f):       median %.2f ms; bare select %.2f ms; ratio %.2f "
                "(target: at most 100 ms and 1.5: %s)\n",
                f.targetBalance, f.balance.measuredMs, f.balance.bareMs, f.balance.ratio(),
                verdict(f.balance.measuredMs <= 100 && f.balance.ratio() <= 1.5));
    std::printf("  payments' first page (%d match):     median %.2f ms; bare select of those 100 ids %.2f ms; ratio "
                "%.2f (target: at most 150 ms and 2: %s)\n",
                f.matching, f.page.measuredMs, f.page.bareMs, f.page.ratio(),
                verdict(f.page.measuredMs <= 150 && f.page.ratio() <= 2));
    std::printf("  bare count and page of the same selection: median %.2f ms; first page %.2f ms beside it; "
                "ratio %.2f\n",
                f.samePage.bareMs, f.samePage.measuredMs, f.samePage.ratio());
    std::printf("  sheet's live count after an edit:    median %.2f ms, last count %d (target: at most 100 ms: %s)\n",
                f.countMs, f.lastCount, verdict(f.countMs <= 100));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OfflineBenchScope bench;
    AppScope &scope = *bench.scope;
    QElapsedTimer seeding;
    seeding.start();
    seed(bench.db());
    const qint64 payableLines = QCoro::waitFor(bench.db().run([](SqlConnection &c) {
        return c.selectFirst(u"SELECT COUNT(*) AS n FROM voucher_items WHERE account_id = ?"_qs, {kPayable})
            ->integer(u"n");
    }));
    std::printf("seeded %d vouchers with %d lines, %lld on the payable account, %d suppliers, %d supplier payments "
                "in %.0f s\n",
                kDueVouchers, 2 * kDueVouchers, payableLines, PurchaseBenchSeed::suppliers, kPayments,
                double(seeding.nsecsElapsed()) / 1e9);
    std::printf("payment list: supplier name contains \"%s\"\n", qPrintable(kSupplierWord));

    printPlans(bench.db());
    report("as the application's schema stands:", measure(scope, bench.db()));

    QCoro::waitFor(bench.db().run([](SqlConnection &c) { c.execute(QString::fromLatin1(kContactIndexDrop)); }));
    std::printf("without the vouchers' index by contact (%s):\n", kContactIndexDrop);
    printPlans(bench.db());
    report("without that index:", measure(scope, bench.db()));
    return 0;
}
