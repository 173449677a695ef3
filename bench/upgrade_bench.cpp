// The upgrade of a file left at schema version 35 whose merged tables each hold 2,000 server ids
// stored twice, with rows of every declared reference and queued and archived changes naming the
// second copies, and 2,000 vouchers whose lines were written twice: the whole upgrade and its
// merge steps (36: products, 39: the other records, 44-45: the repeated voucher lines). The
// baseline is the same file with every server id stored once, upgraded in the same run, in turn
// with it (the machines are shared, so absolute times drift). Figures are printed, nothing is
// asserted.
//
//   VELTANO_BENCH_REPEATS (default 2000) sets the repeats per table, VELTANO_BENCH_ROUNDS
//   (default 2) the rounds of each kind.
#include "core/db/app_database.h"
#include "core/db/duplicate_merge.h"
#include "core/db/entity_tables.h"
#include "core/db/schema_migrator.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "schema_fixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <vector>

namespace {

constexpr int kFromVersion = 35;

int envOr(const char *name, int fallback)
{
    return qEnvironmentVariableIsSet(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

const int kRepeats = envOr("VELTANO_BENCH_REPEATS", 2000);
const int kRounds = envOr("VELTANO_BENCH_ROUNDS", 2);

// The tables the upgrade merges by server id: products at step 36, the others at step 39.
const char *const kMergedTables[] = {"products",
                                     "orders",
                                     "vouchers",
                                     "contacts",
                                     "accounts",
                                     "categories",
                                     "brands",
                                     "units",
                                     "currencies",
                                     "purchase_orders",
                                     "purchase_invoices",
                                     "supplier_payments",
                                     "sales_returns",
                                     "purchase_returns",
                                     "stock_takes",
                                     "goods_received_notes",
                                     "product_variants",
                                     "employee_salaries",
                                     "attendances",
                                     "payrolls",
                                     "payroll_items",
                                     "fixed_assets"};

QString q(const QString &name)
{
    return quoteIdentifier(name);
}

// A device-made id, 36 characters: the merge rewrites such ids inside payloads and paths.
// n runs over the counter of the insert.
QString uuidExpr(int table, const QString &n)
{
    // Built by hand: QString::arg would read the printf format as its own place markers.
    return u"printf('00000000-0000-4000-8"_qs + QStringLiteral("%1").arg(table, 3, 10, QLatin1Char('0')) +
           u"-%012d', "_qs + n + u")"_qs;
}
// Group n (1..repeats) is kept as id 2n and stored again as id 2n + 1.
QString keptId(int table)
{
    return uuidExpr(table, QStringLiteral("2 * n"));
}
QString copyId(int table)
{
    return uuidExpr(table, QStringLiteral("2 * n + 1"));
}

struct Column
{
    QString name;
    QString type;
    bool required;
};

std::vector<Column> columnsOf(SqlConnection &c, const QString &table)
{
    std::vector<Column> out;
    for (const SqlRow &r : c.select(QStringLiteral("PRAGMA table_info(%1)").arg(q(table))))
        out.push_back({r.text(u"name"), r.text(u"type").toUpper(),
                       r.integer(u"notnull") != 0 && isNull(r.value(u"dflt_value")) &&
                           !(r.integer(u"pk") > 0 && r.text(u"type").toUpper() == u"INTEGER")});
    return out;
}

bool hasColumn(const std::vector<Column> &columns, const QString &name)
{
    return std::any_of(columns.begin(), columns.end(), [&](const Column &c) { return c.name == name; });
}

// Inserts count rows, n running from 1: the given columns from their SQL over n, every other
// required column a value of its type. One statement, so seeding stays out of the way.
void fill(SqlConnection &c, const QString &table, int count, std::map<QString, QString> given)
{
    const std::vector<Column> columns = columnsOf(c, table);
    QStringList names, values;
    for (const Column &col : columns) {
        auto it = given.find(col.name);
        if (it != given.end()) {
            names << q(col.name);
            values << it->second;
        } else if (col.required) {
            names << q(col.name);
            values << (col.type == u"TEXT"   ? QStringLiteral("'%1-' || n").arg(col.name)
                       : col.type == u"REAL" ? QStringLiteral("1.0")
                                             : QStringLiteral("1"));
        }
    }
    c.execute(QStringLiteral("WITH RECURSIVE counter(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM counter WHERE n < %1) "
                             "INSERT INTO %2 (%3) SELECT %4 FROM counter")
                  .arg(count)
                  .arg(q(table), names.join(u", "), values.join(u", ")));
}

// The file at version 35. repeated: each copy shares its group's server id; otherwise every
// row has a server id of its own, and the merge finds nothing.
void seed(const QString &path, bool repeated)
{
    schema_fixtures::buildAtVersion(path, kFromVersion);
    SqlConnection c(path);
    c.transaction([&] {
        int t = 0;
        for (const char *name : kMergedTables) {
            const QString table = QString::fromLatin1(name);
            ++t;
            const QString serverId = QStringLiteral("'S%1-' || n").arg(t);
            fill(c, table, kRepeats, {{u"id"_qs, keptId(t)}, {u"server_id"_qs, serverId}});
            fill(
                c, table, kRepeats,
                {{u"id"_qs, copyId(t)}, {u"server_id"_qs, repeated ? serverId : QStringLiteral("'U%1-' || n").arg(t)}});
            int ref = 0;
            for (const TableReference *r : DuplicateMerge::referencesTo(table)) {
                const QString child = QString::fromLatin1(r->table);
                const QString column = QString::fromLatin1(r->column);
                const std::vector<Column> columns = columnsOf(c, child);
                // The older file does not have every table and column yet; texts are carried
                // by the queued rows below.
                if (!hasColumn(columns, column) || r->kind == TableReference::Kind::Mention)
                    continue;
                ++ref;
                std::map<QString, QString> given;
                if (std::any_of(columns.begin(), columns.end(),
                                [](const Column &col) { return col.name == u"id" && col.type == u"TEXT"; }))
                    given[u"id"_qs] = QStringLiteral("'r%1-%2-' || n").arg(t).arg(ref);
                if (r->kind == TableReference::Kind::Id) {
                    given[column] = QStringLiteral("'%1' || %2").arg(QString::fromLatin1(r->prefix), copyId(t));
                    fill(c, child, kRepeats, given);
                    if (r->lines) {
                        // Half the kept copies have lines of their own.
                        given[u"id"_qs] = QStringLiteral("'k%1-%2-' || n").arg(t).arg(ref);
                        given[column] = keptId(t);
                        fill(c, child, kRepeats / 2, given);
                    }
                    continue;
                }
                given[column] = copyId(t);
                given[QString::fromLatin1(r->typeColumn)] =
                    QStringLiteral("'%1'").arg(EntityTables::typesNaming(table).front());
                if (hasColumn(columns, u"payload"_qs))
                    given[u"payload"_qs] =
                        QStringLiteral("'{\"id\":\"' || %1 || '\",\"note\":\"queued\",\"other\":\"' || %2 || '\"}'")
                            .arg(copyId(t), keptId(t));
                if (hasColumn(columns, u"endpoint"_qs))
                    given[u"endpoint"_qs] = QStringLiteral("'/api/%1/%LOCAL_' || %2 || '%/pay'").arg(table, copyId(t));
                fill(c, child, kRepeats, given);
            }
        }
        // Vouchers whose two lines were written twice, for the line rule of step 44.
        fill(c, u"vouchers"_qs, kRepeats, {{u"id"_qs, QStringLiteral("'lv-' || n")}});
        for (const char *copy : {"a", "b"})
            for (const char *line : {"1", "2"})
                fill(c, u"voucher_items"_qs, kRepeats,
                     {{u"id"_qs, QStringLiteral("'li-%1%2-' || n").arg(QLatin1String(copy), QLatin1String(line))},
                      {u"voucher_id"_qs, QStringLiteral("'lv-' || n")},
                      {u"account_id"_qs, QStringLiteral("'acc-%1'").arg(QLatin1String(line))},
                      {u"debit"_qs, QStringLiteral("10.0 * %1").arg(QLatin1String(line))}});
    });
}

struct Timing
{
    double totalMs = 0;
    std::map<QString, double> stepMs; // by the version the step reaches ("44-45" for the pair)
};

// The version(s) a step reaches, from the number of steps done after it.
QString stepName(int done)
{
    const int version = kFromVersion + done;
    if (version == 45)
        return QStringLiteral("44-45");
    return QString::number(version);
}

Timing upgradeOnce(bool repeated)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QString::fromLatin1(AppDatabase::fileName));
    seed(path, repeated);
    Timing timing;
    QElapsedTimer clock;
    qint64 lastNs = 0;
    SqlConnection c(path);
    SchemaMigrator migrator(c, [&](int done, int) {
        const qint64 now = clock.nsecsElapsed();
        if (done > 0)
            timing.stepMs[stepName(done)] += double(now - lastNs) / 1e6;
        lastNs = now;
    });
    clock.start();
    migrator.migrate();
    timing.totalMs = double(clock.nsecsElapsed()) / 1e6;
    return timing;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::map<bool, std::vector<Timing>> runs;
    for (int round = 0; round < kRounds; ++round)
        for (bool repeated : {true, false}) {
            runs[repeated].push_back(upgradeOnce(repeated));
            std::printf("round %d, %s: %.0f ms\n", round + 1, repeated ? "repeated" : "baseline",
                        runs[repeated].back().totalMs);
            std::fflush(stdout);
        }
    const auto report = [&](bool repeated) {
        std::vector<double> totals;
        for (const Timing &t : runs[repeated])
            totals.push_back(t.totalMs);
        std::printf("%s: upgrade from %d to %d, median of %d: %.0f ms; steps:", repeated ? "repeated" : "baseline",
                    kFromVersion, AppDatabase::schemaVersion, kRounds, median(totals));
        for (const char *step : {"36", "39", "44-45"}) {
            std::vector<double> ms;
            for (const Timing &t : runs[repeated])
                ms.push_back(t.stepMs.count(QString::fromLatin1(step)) ? t.stepMs.at(QString::fromLatin1(step)) : 0);
            std::printf(" %s %.0f ms,", step, median(ms));
        }
        std::vector<double> rest;
        for (const Timing &t : runs[repeated]) {
            double other = t.totalMs;
            for (const char *step : {"36", "39", "44-45"})
                other -= t.stepMs.count(QString::fromLatin1(step)) ? t.stepMs.at(QString::fromLatin1(step)) : 0;
            rest.push_back(other);
        }
        std::printf(" the rest %.0f ms\n", median(rest));
    };
    std::printf("%d repeated server ids in each of %zu tables\n", kRepeats, std::size(kMergedTables));
    report(true);
    report(false);
    return 0;
}
