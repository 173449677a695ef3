/*
 * Merges product rows that stand for the same product. reconcileProductDuplicates first folds rows
 * sharing a server id, then looks for a server-known match for each product without one. Both
 * passes go through mergeProductInto, which runs mergeInto in a transaction of its own, so a merge
 * is done whole or not at all and a failed one leaves the others standing. mergeInto moves the
 * document lines, then the sync queue, and deletes the duplicate last.
 */
#include "core/sync/pull/product_duplicate_repair.h"

#include "core/db/app_database.h"
#include "core/db/entity_tables.h"
#include "core/utils/current_error.h"

#include <QDebug>

namespace {

// The lines that name a product, in the order they are re-pointed.
const char *const kLineTables[] = {"order_items",           "product_variants",         "stock_take_items",
                                   "purchase_order_items",  "purchase_invoice_items",   "sales_return_items",
                                   "purchase_return_items", "goods_received_note_items"};

// A device-made id (a UUID) can only be that record's id inside a payload or a path, so
// replacing it there cannot touch anything else.
bool isDeviceId(const QString &id)
{
    // Only the shape is tested: 36 characters with 4 hyphens. A short id such as 12 would also be
    // found inside 112, and replacing it there would change an unrelated value.
    return id.size() == 36 && id.count(u'-') == 4;
}

// A product without a server id, read before the second pass merges anything. A null code is held
// as an empty one, which is not matched on.
struct Unsent
{
    QString id;
    QString code;
    QString name;
};

// Reads the groups first, then merges one extra row per transaction. With ids B, A, C newest
// first, A and C go into B and the result is 2. A failed read is logged and counts as 0, so the
// second pass still runs.
QCoro::Task<int> mergeSameServerId(AppDatabase &db)
{
    int merged = 0;
    std::vector<std::pair<QString, QStringList>> groups; // server id, ids newest first
    try {
        QCoro::Task<std::vector<std::pair<QString, QStringList>>> reading = db.run([](SqlConnection &c) {
            std::vector<std::pair<QString, QStringList>> found;
            const SqlRows shared = c.select(QStringLiteral(
                "SELECT server_id FROM products WHERE server_id IS NOT NULL GROUP BY server_id HAVING COUNT(*) > 1"));
            for (const SqlRow &row : shared) {
                const QString serverId = sqlValueText(row.at(0));
                QStringList ids;
                // rowid breaks ties, so rows with equal updated_at still give a fixed survivor,
                // the one with the lowest rowid.
                c.forEachRow(
                    QStringLiteral("SELECT id FROM products WHERE server_id = ? ORDER BY updated_at DESC, rowid ASC"),
                    {serverId}, [&](const SqlRow &r) { ids << sqlValueText(r.at(0)); });
                if (ids.size() >= 2)
                    found.emplace_back(serverId, ids);
            }
            return found;
        });
        groups = co_await reading;
    } catch (...) {
        qWarning().noquote() << u"DataSync: same-serverId dedup failed: "_qs + currentError();
        co_return 0;
    }
    for (const auto &[serverId, ids] : groups) {
        const QString &survivor = ids.front();
        for (qsizetype i = 1; i < ids.size(); ++i) {
            try {
                QCoro::Task<void> merging = ProductDuplicateRepair::mergeProductInto(db, ids[i], survivor);
                co_await merging;
            } catch (...) {
                qWarning().noquote() << u"DataSync: merge same-serverId error "_qs + ids[i] + u": "_qs + currentError();
                continue;
            }
            ++merged;
            qInfo().noquote() << u"DataSync: merged same-serverId duplicate "_qs + ids[i] + u" → "_qs + survivor +
                                     u" (serverId="_qs + serverId + u')';
        }
    }
    co_return merged;
}

} // namespace

void ProductDuplicateRepair::mergeInto(SqlConnection &c, const QString &duplicate, const QString &survivor)
{
    for (const char *table : kLineTables)
        c.execute(u"UPDATE "_qs + QLatin1String(table) + u" SET product_id = ? WHERE product_id = ?"_qs,
                  {survivor, duplicate});

    const QStringList types = EntityTables::typesNaming(u"products");
    QStringList marks;
    // Holds the duplicate's id followed by the type names, in the order of the placeholders in
    // ofDuplicate; with two types that clause has one placeholder for entity_id and two inside IN.
    SqlArgs typed{duplicate};
    for (const QString &type : types) {
        marks << QStringLiteral("?");
        typed.push_back(type);
    }
    const QString ofDuplicate =
        u"entity_id = ? AND entity_type IN ("_qs + marks.join(u", ") + u") AND status <> 'completed'"_qs;
    // Goes before the re-pointing: afterwards the queued create would carry the survivor's id, and
    // this condition would no longer find it.
    c.execute(u"DELETE FROM sync_queue WHERE "_qs + ofDuplicate +
                  u" AND entity_type = 'product' AND operation = 'create'"_qs,
              typed);
    // survivor goes in front because the placeholder in SET comes before those of ofDuplicate.
    SqlArgs repoint{survivor};
    repoint.insert(repoint.end(), typed.begin(), typed.end());
    c.execute(u"UPDATE sync_queue SET entity_id = ? WHERE "_qs + ofDuplicate, repoint);
    // Reaches queue entries of other entities too, such as a queued order whose payload names the
    // duplicate. Completed entries stay as they were.
    if (isDeviceId(duplicate))
        for (const char *column : {"payload", "endpoint"})
            c.execute(QStringLiteral("UPDATE sync_queue SET %1 = replace(%1, ?, ?) WHERE status <> 'completed' AND "
                                     "instr(%1, ?) > 0")
                          .arg(QLatin1String(column)),
                      {duplicate, survivor, duplicate});

    c.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), {duplicate});
    QStringList changed{u"products"_qs, u"sync_queue"_qs};
    for (const char *table : kLineTables)
        changed << QString::fromLatin1(table);
    c.markTablesChanged(changed);
}

QCoro::Task<void> ProductDuplicateRepair::mergeProductInto(AppDatabase &db, QString duplicate, QString survivor)
{
    QCoro::Task<void> merging = db.transaction(
        [duplicate, survivor](SqlConnection &c) { ProductDuplicateRepair::mergeInto(c, duplicate, survivor); });
    co_await merging;
}

QCoro::Task<int> ProductDuplicateRepair::reconcileProductDuplicates(AppDatabase &db)
{
    QCoro::Task<int> sameServerId = mergeSameServerId(db);
    // Shared server ids come first, so that a match below meets one row per server id wherever
    // those merges succeeded.
    int merged = co_await sameServerId;

    QCoro::Task<std::vector<Unsent>> readingUnsent = db.run([](SqlConnection &c) {
        std::vector<Unsent> unsent;
        c.forEachRow(QStringLiteral("SELECT id, code, name FROM products WHERE server_id IS NULL"), {},
                     [&](const SqlRow &row) {
                         unsent.push_back({row.text(u"id"), isNull(row.value(u"code")) ? QString() : row.text(u"code"),
                                           row.text(u"name")});
                     });
        return unsent;
    });
    const std::vector<Unsent> unsent = co_await readingUnsent;

    for (const Unsent &product : unsent) {
        QCoro::Task<std::optional<QString>> matching = db.run([product](SqlConnection &c) -> std::optional<QString> {
            const auto first = [&](const char *column, const QString &value) -> std::optional<QString> {
                // Candidates need a server id, so two unsent products are not merged into each
                // other. The test on id matters because product was read earlier: had it gained a
                // server id since, it could match itself, and the merge would delete it.
                const std::optional<SqlRow> row =
                    c.selectFirst(u"SELECT id FROM products WHERE server_id IS NOT NULL AND "_qs +
                                      QLatin1String(column) + u" = ? AND id <> ? LIMIT 1"_qs,
                                  {value, product.id});
                return row ? std::optional<QString>(row->text(u"id")) : std::nullopt;
            };
            std::optional<QString> match;
            // The code goes before the name: if no server-known row has code A1 but one is named
            // Pen, an unsent A1 Pen still matches by name.
            if (!product.code.isEmpty())
                match = first("code", product.code);
            if (!match && !product.name.isEmpty())
                match = first("name", product.name);
            return match;
        });
        const std::optional<QString> match = co_await matching;
        if (!match)
            continue;
        try {
            QCoro::Task<void> merging = mergeProductInto(db, product.id, *match);
            co_await merging;
        } catch (...) {
            qWarning().noquote() << u"DataSync: reconcileProductDuplicates error for "_qs + product.id + u": "_qs +
                                        currentError();
            continue;
        }
        ++merged;
        qInfo().noquote() << u"DataSync: merged duplicate product "_qs + product.id + u" → "_qs + *match +
                                 u" (code="_qs + product.code + u')';
    }
    if (merged > 0)
        qInfo().noquote() << u"DataSync: reconcileProductDuplicates merged "_qs + QString::number(merged) +
                                 u" row(s)"_qs;
    co_return merged;
}
