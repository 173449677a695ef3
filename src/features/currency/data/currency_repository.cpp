/*
 * Keeps the list of currencies in memory and merges three sources into it: the currencies table,
 * the records the server sends and the copy of those records cached in the preferences. The
 * table's watch feeds showTable(), which falls back to loadFromCache() when there are no rows;
 * server lists and the cache both go through loadFromServer(). m_heardFromServer decides who wins:
 * once it is set, held items go over table rows and the cache is no longer loaded. Each change
 * builds a new vector and hands it to replace(), which emits changed(). Only add() writes to the
 * database; the edits and removals stay in memory.
 */
#include "features/currency/data/currency_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/sync/pull/currency_record.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/bounded_json.h"
#include "core/utils/current_error.h"
#include "core/utils/new_uuid.h"
#include "currencies_table.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <stdexcept>

namespace {

using json = nlohmann::ordered_json;

QString currencyServerId(const json &record)
{
    return PullReaders::idText(record).value_or(QString(u""_qs));
}

// Each call makes a new local id and a history of one rate. They last only if the record turns out
// to be a new currency, as takeRecord() puts the held values back.
CurrencyItem currencyFromRecord(const json &record, const DateTime &now)
{
    const CurrencyRecord read = CurrencyRecord::read(record, CurrencyRecord::DefaultFlag::numberOrTrue);
    return {newUuid(),     currencyServerId(record),
            read.code,     read.name,
            read.nameAr,   read.symbol,
            read.exchangeRate, read.isBase,
            int(read.decimalPlaces), read.active,
            now,           {{read.exchangeRate, now}}};
}

// The row brings no rate history, so it starts with the current rate dated at the row's creation.
CurrencyItem currencyFromRow(const Currency &row)
{
    return {row.id,
            row.serverId.value_or(QString(u""_qs)),
            row.currencyCode,
            row.name,
            row.nameAr,
            row.currencySymbol,
            row.exchangeRate,
            row.isBase,
            int(row.decimalPlaces),
            row.active,
            row.createdAt,
            {{row.exchangeRate, row.createdAt}}};
}

// The held item a server record stands for: the one of its server id, else a currency added here
// whose code it carries (the server's answer to that add, before the register learnt its id).
CurrencyItem *heldFor(std::vector<CurrencyItem> &held, const CurrencyItem &incoming)
{
    if (incoming.serverId.isEmpty())
        return nullptr;
    // Server ids are tried over the whole list before any code, so an item without an id that
    // shares the code cannot take a record that belongs to a later item.
    for (CurrencyItem &item : held)
        if (item.serverId == incoming.serverId)
            return &item;
    for (CurrencyItem &item : held)
        if (item.serverId.isEmpty() && !item.code.isEmpty() &&
            item.code.compare(incoming.code, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// The server's record over the held item: the item keeps its local id, creation and history.
void takeRecord(CurrencyItem &held, CurrencyItem incoming, const DateTime &now)
{
    // The history is moved out first because the last line overwrites the held item. A rate goes
    // in only when it differs from the latest: after 3.67, a record with 3.67 adds nothing and one
    // with 3.75 adds an entry.
    std::vector<ExchangeRateEntry> history = std::move(held.rateHistory);
    if (history.empty() || history.back().rate != incoming.exchangeRate)
        history.push_back({incoming.exchangeRate, now});
    incoming.id = held.id;
    incoming.createdAt = held.createdAt;
    incoming.rateHistory = std::move(history);
    held = std::move(incoming);
}

// Puts the record in the place of the kept one of the same server id, else at the end while
// there is room. A record without a server id names no other, so it always goes at the end.
void mergeKept(std::vector<json> &kept, const json &record)
{
    const QString id = currencyServerId(record);
    if (!id.isEmpty())
        for (json &entry : kept)
            if (currencyServerId(entry) == id) {
                entry = record;
                return;
            }
    if (kept.size() < CurrencyRepository::maxCurrencies)
        kept.push_back(record);
}

// The records the preferences kept; text that is not a list of objects, or that cannot be read,
// keeps nothing.
std::vector<json> keptCurrencyRecords(const Preferences &preferences)
{
    std::vector<json> kept;
    std::optional<QString> text;
    try {
        text = preferences.string(QString::fromLatin1(CurrencyRepository::cacheKey));
    } catch (...) {
        qWarning().noquote() << u"CurrencyRepository: the currency cache cannot be read: "_qs + currentError();
    }
    if (!text || text->isEmpty())
        return kept;
    const std::optional<json> parsed = parseBoundedJson(text->toStdString());
    if (!parsed || !parsed->is_array())
        return kept;
    // One element that is not an object discards the whole list, because loadFromServer() would
    // throw on it.
    for (const json &record : *parsed)
        if (!record.is_object())
            return {};
    // Merging instead of copying means that of two records with the same server id the later one
    // stays, in the earlier one's place, and that the list ends at maxCurrencies.
    for (const json &record : *parsed)
        mergeKept(kept, record);
    return kept;
}

} // namespace

CurrencyRepository::CurrencyRepository(Preferences &preferences, AppDatabase *database, SyncQueueDao *queue,
                                       Clock clock, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_queue(queue), m_database(database), m_clock(std::move(clock)),
      m_kept(keptCurrencyRecords(preferences))
{
    // Without a database the cache is the only source at the start, and add() then works in memory
    // alone.
    if (!database) {
        loadFromCache();
        return;
    }
    // Nothing waits for the table: a list the server hands over meanwhile is shown at once, and
    // the rows then go under it. Rows written later (an add, a pull's) join the list the same way,
    // under what the register holds, so its edits in memory stay.
    auto firstRead = std::make_shared<bool>(true);
    std::unique_ptr<QueryWatch> watch = database->watch<std::vector<Currency>>(
        {CurrenciesTable::sqlName()},
        [](SqlConnection &c) { return c.select<CurrenciesTable>({}, {}, QStringLiteral("rowid"), int(maxCurrencies)); },
        [this, firstRead](const std::vector<Currency> &rows) {
            // From the second result on, the register may hold edits the table lacks. Setting the
            // flag makes showTable() lay the held items over the rows and keeps loadFromCache()
            // from running.
            if (!*firstRead)
                m_heardFromServer = true;
            *firstRead = false;
            showTable(rows);
        },
        [this, firstRead](const QString &error) {
            qWarning().noquote() << u"CurrencyRepository: the currencies table cannot be read: "_qs + error;
            // A failed first read falls back to the cache; a later failure is only logged and
            // leaves the list as it is.
            if (*firstRead)
                loadFromCache();
            *firstRead = false;
        });
    // The repository becomes the watch's QObject parent, so the watch outlives this constructor
    // and is deleted with the repository.
    watch.release()->setParent(this);
}

CurrencyRepository::CurrencyRepository(AppScope &scope)
    : CurrencyRepository(scope.preferences(), &scope.appDatabase(), &scope.syncQueueDao())
{
}

CurrencyRepository::~CurrencyRepository() = default;

void CurrencyRepository::showTable(const std::vector<Currency> &rows)
{
    // An empty table does not clear the list: the cache is loaded if nothing newer is held, else
    // the items stay.
    if (rows.empty()) {
        loadFromCache();
        return;
    }
    std::vector<CurrencyItem> items;
    items.reserve(rows.size());
    for (const Currency &row : rows)
        items.push_back(currencyFromRow(row));
    if (m_heardFromServer) {
        // What the server said since the start is newer than the rows it was written over.
        for (CurrencyItem &current : m_currencies) {
            // A row is the same currency if it shares the local id or a server id that is not
            // empty. The held item then replaces it whole; held items without a row are added at
            // the end while there is room.
            auto same = std::find_if(items.begin(), items.end(), [&](const CurrencyItem &row) {
                return row.id == current.id || (!current.serverId.isEmpty() && row.serverId == current.serverId);
            });
            if (same != items.end())
                *same = std::move(current);
            else if (items.size() < maxCurrencies)
                items.push_back(std::move(current));
        }
    }
    replace(std::move(items));
}

void CurrencyRepository::loadFromCache()
{
    // A list the server handed over since the start is newer than the one it kept.
    if (m_heardFromServer || m_kept.empty())
        return;
    // A copy is needed: loadFromServer() changes m_kept while it still walks the records it was
    // given.
    const std::vector<json> kept = m_kept;
    loadFromServer(kept);
}

void CurrencyRepository::loadFromServer(const std::vector<nlohmann::ordered_json> &records, bool wholeList)
{
    // All records are checked before anything changes, so a bad one throws with the list and the
    // cache untouched.
    for (const json &record : records)
        if (!record.is_object())
            throw std::invalid_argument("CurrencyRepository: a currency record is not an object");
    // An empty partial list says nothing, but an empty whole list goes on and removes the
    // currencies that have a server id.
    if (records.empty() && !wholeList)
        return;
    const DateTime now = m_clock();
    std::vector<CurrencyItem> items = m_currencies;
    QSet<QString> listed;
    for (const json &record : records) {
        CurrencyItem incoming = currencyFromRecord(record, now);
        // Has to come before the item is moved from below, while its server id can still be read.
        listed.insert(incoming.serverId);
        if (CurrencyItem *held = heldFor(items, incoming))
            takeRecord(*held, std::move(incoming), now);
        else if (items.size() < maxCurrencies)
            items.push_back(std::move(incoming));
    }
    for (const json &record : records)
        mergeKept(m_kept, record);
    if (wholeList) {
        // Items without a server id are local additions the server may not know yet, so they stay.
        // With ids 1 and 2 and a local one held, a whole list of 1 and 3 leaves 1, the local one
        // and 3, provided 3 does not carry the local one's code.
        std::erase_if(items, [&](const CurrencyItem &item) {
            return !item.serverId.isEmpty() && !listed.contains(item.serverId);
        });
        std::erase_if(m_kept, [&](const json &record) { return !listed.contains(currencyServerId(record)); });
    }
    // Set for a cache load as well, since that comes through here too, so the cache is loaded at
    // most once.
    m_heardFromServer = true;
    replace(std::move(items));
    saveToCache();
}

void CurrencyRepository::saveToCache()
{
    auto cached = json::array();
    for (const json &record : m_kept)
        cached.push_back(record);
    try {
        // Invalid UTF-8 is written as the replacement character, where the default handler would
        // throw. A failed save is only logged, as the list in memory is already in place.
        m_preferences.setString(QString::fromLatin1(cacheKey),
                                QString::fromStdString(cached.dump(-1, ' ', false, json::error_handler_t::replace)));
    } catch (...) {
        qWarning().noquote() << u"CurrencyRepository: the currency cache was not saved: "_qs + currentError();
    }
}

// Every new list comes through here. The old vector goes away, so pointers from find() and
// baseCurrency() must not be kept past a change.
void CurrencyRepository::replace(std::vector<CurrencyItem> items)
{
    m_currencies = std::move(items);
    emit changed();
}

// The parameters are taken by value because the coroutine still needs them after it suspends, when
// a caller's references could be gone.
QCoro::Task<QString> CurrencyRepository::add(QString code, QString name, std::optional<QString> nameAr,
                                             QString symbol, double exchangeRate, int decimalPlaces)
{
    QPointer<CurrencyRepository> self(this);
    const DateTime now = m_clock();
    CurrencyItem item{newUuid(), QString(u""_qs), code.toUpper(), name,  nameAr, symbol, exchangeRate, false,
                      decimalPlaces, true,        now,              {{exchangeRate, now}}};
    if (m_database) {
        CurrenciesCompanion row = CurrenciesCompanion::insert(item.id, item.code, item.symbol);
        row.name = item.name;
        row.nameAr = item.nameAr;
        row.exchangeRate = item.exchangeRate;
        row.isBase = false;
        row.decimalPlaces = qint64(item.decimalPlaces);
        row.country = QString(u""_qs);
        row.active = true;
        row.synced = false;
        row.createdAt = now;
        json payload = json::object();
        payload["country"] = "";
        payload["currency_code"] = item.code.toStdString();
        payload["currency_symbol"] = item.symbol.toStdString();
        payload["exchange_rate"] = item.exchangeRate;
        payload["name"] = item.name.toStdString();
        payload["decimal_places"] = item.decimalPlaces;
        const QString body = QString::fromStdString(payload.dump(-1, ' ', false, json::error_handler_t::replace));
        const QString id = item.id;
        if (m_queue) {
            // The row and its queued upload are written in one transaction, so neither exists
            // without the other. Without a queue only the row is inserted, marked as not synced.
            auto written = m_queue->transaction([row, id, body](SqlConnection &c, SyncQueueDao::Writer &queue) {
                c.insert(row);
                queue.enqueue(QueuedChange(QStringLiteral("/currency/store"), id, QStringLiteral("currency"),
                                           QStringLiteral("POST"), QStringLiteral("create"), body));
            });
            co_await written;
        } else {
            auto inserted = m_database->insert(row);
            co_await inserted;
        }
    }
    // The repository may be destroyed during the write, so its members are used only if it is
    // still there; the id is returned either way. The list is copied only now, because it can have
    // changed in the meantime.
    if (self) {
        std::vector<CurrencyItem> items = m_currencies;
        // The table's watch may have brought the row in first.
        auto read = std::find_if(items.begin(), items.end(), [&](const CurrencyItem &c) { return c.id == item.id; });
        if (read != items.end())
            *read = item;
        else
            items.push_back(item);
        replace(std::move(items));
    }
    co_return item.id;
}

const CurrencyItem *CurrencyRepository::find(const QString &id) const
{
    for (const CurrencyItem &item : m_currencies)
        if (item.id == id)
            return &item;
    return nullptr;
}

const CurrencyItem *CurrencyRepository::baseCurrency() const
{
    for (const CurrencyItem &item : m_currencies)
        if (item.isBase)
            return &item;
    return nullptr;
}

QString CurrencyRepository::baseCurrencySymbol() const
{
    const CurrencyItem *base = baseCurrency();
    return base ? base->symbol : QString(u""_qs);
}

void CurrencyRepository::update(const QString &id, const QString &name, const std::optional<QString> &nameAr,
                                const QString &symbol, int decimalPlaces)
{
    std::vector<CurrencyItem> items = m_currencies;
    for (CurrencyItem &item : items)
        if (item.id == id) {
            item.name = name;
            // An absent Arabic name means "leave it", so this method cannot clear one.
            if (nameAr)
                item.nameAr = nameAr;
            item.symbol = symbol;
            item.decimalPlaces = decimalPlaces;
        }
    replace(std::move(items));
}

// Unlike takeRecord(), this adds a history entry even when the rate is the same as before.
void CurrencyRepository::updateRate(const QString &id, double rate)
{
    const DateTime now = m_clock();
    std::vector<CurrencyItem> items = m_currencies;
    for (CurrencyItem &item : items)
        if (item.id == id) {
            item.exchangeRate = rate;
            item.rateHistory.push_back({rate, now});
        }
    replace(std::move(items));
}

void CurrencyRepository::remove(const QString &id)
{
    const CurrencyItem *found = find(id);
    // The base currency cannot be removed; for it, and for an unknown id, nothing is emitted.
    if (!found || found->isBase)
        return;
    std::vector<CurrencyItem> items = m_currencies;
    std::erase_if(items, [&](const CurrencyItem &item) { return item.id == id; });
    replace(std::move(items));
}

// Converts through the base currency, a rate being the worth of one unit in the base. With rates
// 3.75 and 1.25, 10 units become 37.5 in the base and then 30. The base counts as 1 whatever its
// own rate says. Equal ids return the amount without a lookup, and an unknown id gives 0.
double CurrencyRepository::convert(const QString &fromId, const QString &toId, double amount) const
{
    if (fromId == toId)
        return amount;
    const CurrencyItem *from = find(fromId);
    const CurrencyItem *to = find(toId);
    if (!from || !to)
        return 0.0;
    const double inBase = from->isBase ? amount : amount * from->exchangeRate;
    if (to->isBase)
        return inBase;
    // Written as a negation so that NaN is caught along with zero and negative rates, before the
    // division.
    if (!(to->exchangeRate > 0.0))
        return 0.0;
    return inBase / to->exchangeRate;
}

void CurrencyRepository::receiveServerLists(AppScope &scope)
{
    // The repository is looked up for each list instead of being captured; only the scope is held,
    // by reference, so it has to outlive the receiver.
    scope.setCurrencyReceiver([&scope](const std::vector<nlohmann::ordered_json> &currencies, bool wholeList) {
        scope.service<CurrencyRepository>()->loadFromServer(currencies, wholeList);
    });
}
