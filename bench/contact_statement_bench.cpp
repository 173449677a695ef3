// The local statement of one contact with 5,000 approved vouchers (10,000 lines) among 25,000
// vouchers of the shop (ContactStatementRepository::getStatement: the joined query, one row per
// voucher from its receivables line or its total, every description localised into Arabic, the
// running balance), against the bare joined query stepped through SQLite on the same connection
// (every column read, texts decoded). Measured and baseline runs alternate, so both see the
// machine in the same state. Target: under 150 ms; the ratio is printed beside it.
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "ledger_bench_data.h"
#include "offline_bench_scope.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kContactVouchers = 5000;
constexpr int kOtherVouchers = 20000;
constexpr int kRounds = 11;
constexpr qint64 kFirstDay = 1735689600; // 2025-01-01
const QString kContact = u"c-target"_qs;

using Bench = OfflineBenchScope;

// What the till, the receipts and the ledger write, in the mix a busy customer's year has.
const char *const voucherTexts[] = {
    "API POS sale (credit sale)",
    "Customer payment for invoice #INV-%1",
    "Sales return for order #%1",
    "Adjustment for opening balance",
    "Partial payment via bank transfer",
    "POS sale revenue",
    "",
};
const char *const types[] = {"POS_RV", "RV", "SALES_RETURN", "JV", "RV", "POS_RV", "CV"};

void seed(Bench &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        c.execute(u"INSERT INTO contacts (id, name) VALUES (?, 'Al Noor Trading')"_qs, {kContact});
        LedgerBenchSeed::Plan plan;
        plan.vouchers = kContactVouchers + kOtherVouchers;
        plan.statuses = {"approved"};
        // Over two years and written out of order, so the sort has work to do.
        plan.spread = {kFirstDay, 2520, 7919};
        plan.shape = [](int v, LedgerBenchSeed::Voucher &voucher) {
            const bool mine = v % 5 == 0;
            const int kind = v % 7;
            QString text = QString::fromLatin1(voucherTexts[kind]);
            if (text.contains(u"%1"))
                text = text.arg(v);
            voucher.number = u"V-%1"_qs.arg(v, 6, 10, QLatin1Char('0'));
            voucher.type = QString::fromLatin1(types[kind]);
            // Some of the other customers' vouchers are drafts; the contact's are all approved.
            if (v % 11 == 3 && !mine)
                voucher.status = u"draft"_qs;
            voucher.contactId = mine ? kContact : u"c-%1"_qs.arg(v % 300);
            voucher.description = text.isEmpty() ? SqlValue() : SqlValue(text);
            const double amount = double(v % 900) + 0.25;
            voucher.total = amount;
            const bool receipt = kind == 1 || kind == 4;
            voucher.lines = {
                {voucher.id + u"-1"_qs, u"acc-ar"_qs, u"Receivables"_qs, receipt ? 0.0 : amount, receipt ? amount : 0.0,
                 // Some vouchers book no receivables line: their total stands for them.
                 kind == 6 ? SqlValue(u"Cash"_qs) : SqlValue(u"Accounts receivable"_qs)},
                {voucher.id + u"-2"_qs, u"acc-rev"_qs, u"Revenue"_qs, receipt ? amount : 0.0, receipt ? 0.0 : amount,
                 SqlValue(u"Sale revenue"_qs)},
            };
        };
        LedgerBenchSeed::seed(c, plan);
    });
    QCoro::waitFor(seeded);
}

volatile qint64 textChars = 0;

// The repository's own query, stepped through SQLite's API: every column read, texts decoded.
qint64 bareJoin(SqlConnection &c)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = ContactStatementRepository::localStatementSql(false, false).toUtf8();
    if (sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(c.handle()));
    const QByteArray contact = kContact.toUtf8();
    sqlite3_bind_text(stmt, 1, contact.constData(), int(contact.size()), SQLITE_TRANSIENT);
    qint64 rows = 0;
    qint64 seen = 0;
    double sum = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int col = 0; col < columns; ++col) {
            if (sqlite3_column_type(stmt, col) == SQLITE_TEXT)
                seen += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col))
                            .size();
        }
        sum += sqlite3_column_double(stmt, 5) - sqlite3_column_double(stmt, 6);
        ++rows;
    }
    sqlite3_finalize(stmt);
    textChars = textChars + seen + qint64(sum);
    return rows;
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Bench b;
    QElapsedTimer seeding;
    seeding.start();
    seed(b);
    std::printf("seeded %d vouchers (two lines each), %d of them the contact's, in %.0f ms\n",
                kContactVouchers + kOtherVouchers, kContactVouchers, double(seeding.elapsed()));

    ContactStatementRepository &repository = b.scope->service<ContactStatementRepository>();
    const auto bare = [&](qint64 *lines) {
        QElapsedTimer t;
        t.start();
        *lines = QCoro::waitFor(b.db().run([](SqlConnection &c) { return bareJoin(c); }));
        return t.nsecsElapsed();
    };
    qint64 lines = 0;
    // Warm-up: the file's pages in the cache, the statement prepared.
    bare(&lines);
    QCoro::waitFor(repository.getStatement(kContact));
    std::vector<qint64> measured;
    std::vector<qint64> baseline;
    std::size_t rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        baseline.push_back(bare(&lines));
        QElapsedTimer t;
        t.start();
        const std::vector<StatementEntry> entries = QCoro::waitFor(repository.getStatement(kContact));
        measured.push_back(t.nsecsElapsed());
        rows = entries.size();
        if (rows != std::size_t(kContactVouchers) || lines != 2 * qint64(kContactVouchers))
            qFatal("the statement has %zu rows from %lld lines", rows, lines);
    }
    const double statementMs = double(median(measured)) / 1e6;
    const double bareMs = double(median(baseline)) / 1e6;
    std::printf("local statement, localised: %zu rows from %lld lines, median %.2f ms (worst %.2f ms) over %d runs\n",
                rows, lines, statementMs, double(*std::max_element(measured.begin(), measured.end())) / 1e6, kRounds);
    std::printf("the bare joined query, same rows:  median %.2f ms\n", bareMs);
    std::printf("ratio statement / bare query: %.2f\n", statementMs / bareMs);
    std::printf("target: under 150 ms: %s\n", statementMs < 150.0 ? "met" : "MISSED");
    return 0;
}
