#include "core/sync/pull/page_transaction.h"

#include "core/db/app_database.h"
#include "core/sync/pull/staged_id_map.h"
#include "core/utils/current_error.h"

#include <memory>

QCoro::Task<int> PageTransaction::write(AppDatabase &db, std::vector<json> records, QHash<QString, QString> &ownMap,
                                        Upsert upsert, Options options)
{
    auto staged = std::make_shared<StagedIdMap>(ownMap);
    auto page = std::make_shared<std::vector<json>>(std::move(records));
    QCoro::Task<int> written = db.transaction([staged, page, upsert = std::move(upsert), options](SqlConnection &c) {
        int n = 0;
        for (const json &record : *page) {
            if (!options.savepointPerRecord) {
                n += upsert(c, record, *staged) ? 1 : 0;
                continue;
            }
            // Prepared once for the whole pull: a savepoint parsed anew per record would cost
            // more than the record's own insert.
            const size_t mark = staged->mark();
            c.execute(QStringLiteral("SAVEPOINT pull_record"));
            try {
                n += upsert(c, record, *staged) ? 1 : 0;
                c.execute(QStringLiteral("RELEASE pull_record"));
            } catch (...) {
                const QString error = currentError();
                c.execute(QStringLiteral("ROLLBACK TO pull_record"));
                c.execute(QStringLiteral("RELEASE pull_record"));
                staged->rollbackTo(mark);
                options.savepointPerRecord(record, error);
            }
        }
        if (!options.changedTables.isEmpty())
            c.markTablesChanged(options.changedTables);
        return n;
    });
    const int n = co_await written;
    staged->commitInto(ownMap);
    co_return n;
}
