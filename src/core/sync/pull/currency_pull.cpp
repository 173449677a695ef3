#include "core/sync/pull/currency_pull.h"

#include "core/sync/pull/currency_record.h"
#include "core/sync/pull/document_pull.h"
#include "core/sync/pull/mirror_sweep.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_timestamps.h"

#include <QDebug>
#include <QSet>

#include <memory>
#include <vector>

namespace {

using json = DocumentPull::json;

// Far more currencies than the world has: what a server lists beyond it is still stored, but the
// register in memory keeps no more.
constexpr size_t kRegisterLimit = 1000;

// What the run's writes collect on the database worker, read once the walk is over.
struct CurrencyRun
{
    std::vector<json> listed;
    QSet<QString> serverIds;
};

DocumentPull::Declaration declaration(std::shared_ptr<CurrencyRun> state)
{
    DocumentPull::Declaration d;
    d.entity = u"currencies"_qs;
    d.mapper = u"syncCurrencies"_qs;
    d.words = u"currencies"_qs;
    d.logDelta = true;
    d.endpoint = u"/currency/list"_qs;
    d.listKey = "currencies";
    d.pageSize = 100;
    d.paging = EntityPull::Paging::pages;
    d.cursor = EntityPull::Cursor::deviceTime;
    d.table = u"currencies"_qs;
    // Swept here rather than by the walk: a listing that holds nothing must not empty the table.
    d.mirror = false;
    d.adjust = [state](SqlConnection &, const json &record, PullFields::Row &row) {
        state->serverIds.insert(row.text("server_id"));
        if (state->listed.size() < kRegisterLimit)
            state->listed.push_back(record);
        const CurrencyRecord currency = CurrencyRecord::read(record, CurrencyRecord::DefaultFlag::numberOnly);
        row.set("currency_code", currency.code);
        row.set("currency_symbol", currency.symbol);
        row.set("name", currency.name);
        row.set("name_ar", currency.nameAr ? SqlValue(*currency.nameAr) : SqlValue());
        row.set("exchange_rate", currency.exchangeRate);
        row.set("is_base", qint64(currency.isBase ? 1 : 0));
        row.set("decimal_places", currency.decimalPlaces);
        row.set("country", currency.country);
        row.set("active", qint64(currency.active ? 1 : 0));
        return true;
    };
    return d;
}

} // namespace

QCoro::Task<void> CurrencyPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    const std::optional<QString> before = SyncTimestamps::get(ctx.preferences, u"currencies"_qs);
    auto state = std::make_shared<CurrencyRun>();
    const DocumentPull::Declaration currencies = declaration(state);
    QCoro::Task<EntityPull::Outcome> pulling = DocumentPull::run(ctx, currencies, std::move(clock));
    const EntityPull::Outcome outcome = co_await pulling;

    if (outcome.received == 0) {
        // Nothing listed says nothing about the currencies: the cursor stays where it was.
        if (outcome.cursorMoved) {
            if (before)
                SyncTimestamps::touch(ctx.preferences, u"currencies"_qs, *before);
            else
                SyncTimestamps::clear(ctx.preferences, u"currencies"_qs);
        }
        co_return;
    }
    // The register takes the list the table now holds, so the two never part over a write
    // that failed. A complete full listing is the server's whole list, which the sweep below
    // makes of the table too, unless the register could not take all of it.
    const bool wholeList = outcome.complete && !outcome.delta;
    if (ctx.currencies && !state->listed.empty())
        ctx.currencies(state->listed, wholeList && state->listed.size() < kRegisterLimit);
    if (wholeList) {
        QHash<QString, QString> unused;
        QCoro::Task<int> sweeping =
            MirrorSweep::run(ctx.db, u"currencies"_qs, std::move(state->serverIds), QString(), unused, false);
        co_await sweeping;
    }
}
