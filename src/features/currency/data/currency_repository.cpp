#include "features/currency/data/currency_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/sync/pull/currency_record.h"
#include "core/sync/pull/pull_readers.h"
#include "core/utils/bounded_json.h"
#include "core/utils/current_error.h"
#include "currencies_table.h"

#include <QDebug>
#include <QHash>

namespace {

using json = nlohmann::ordered_json;

QString currencyServerId(const json &record)
{
    return PullReaders::idText(record).value_or(QString(u""_qs));
}

CurrencyItem currencyFromRecord(const json &record)
{
    const CurrencyRecord read = CurrencyRecord::read(record, CurrencyRecord::DefaultFlag::numberOrTrue);
    return {currencyServerId(record), read.code,  read.name, read.nameAr, read.symbol, read.exchangeRate, read.isBase,
            int(read.decimalPlaces),  read.active};
}

CurrencyItem currencyFromRow(const Currency &row)
{
    return {row.serverId.value_or(QString(u""_qs)),
            row.currencyCode,
            row.name,
            row.nameAr,
            row.currencySymbol,
            row.exchangeRate,
            row.isBase,
            int(row.decimalPlaces),
            row.active};
}

// Puts `incoming` in the place of the held entry of the same server id, else at the end while
// there is room. An entry without a server id names no other, so it always goes at the end.
template <class T, class Key> void mergeCurrency(std::vector<T> &held, T incoming, Key serverIdOf, std::size_t limit)
{
    const QString id = serverIdOf(incoming);
    if (!id.isEmpty())
        for (T &entry : held)
            if (serverIdOf(entry) == id) {
                entry = std::move(incoming);
                return;
            }
    if (held.size() < limit)
        held.push_back(std::move(incoming));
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
    for (const json &record : *parsed)
        if (record.is_object())
            mergeCurrency(kept, record, currencyServerId, CurrencyRepository::maxCurrencies);
    return kept;
}

} // namespace

CurrencyRepository::CurrencyRepository(Preferences &preferences, AppDatabase *database, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_kept(keptCurrencyRecords(preferences))
{
    if (!database) {
        showKeptRecords();
        return;
    }
    // Nothing waits for the table: a list the server hands over meanwhile is shown until the
    // table's rows arrive, which hold it too.
    m_tableWatch = database->watch<std::vector<Currency>>(
        {CurrenciesTable::sqlName()},
        [](SqlConnection &c) { return c.select<CurrenciesTable>({}, {}, QStringLiteral("rowid"), int(maxCurrencies)); },
        [this](const std::vector<Currency> &rows) { showTable(rows); },
        [this](const QString &error) {
            qWarning().noquote() << u"CurrencyRepository: the currencies table cannot be read: "_qs + error;
            showKeptRecords();
        });
}

CurrencyRepository::CurrencyRepository(AppScope &scope) : CurrencyRepository(scope.preferences(), &scope.appDatabase())
{
}

CurrencyRepository::~CurrencyRepository() = default;

void CurrencyRepository::showTable(const std::vector<Currency> &rows)
{
    if (rows.empty()) {
        showKeptRecords();
        return;
    }
    // The table says which currencies there are; one the server described is read as it said
    // it, which the table keeps only in part (a base marked by "is_default" true, for one).
    QHash<QString, const json *> described;
    for (const json &record : m_kept)
        described.insert(currencyServerId(record), &record);
    std::vector<CurrencyItem> items;
    items.reserve(rows.size());
    for (const Currency &row : rows) {
        const json *record = row.serverId ? described.value(*row.serverId) : nullptr;
        items.push_back(record ? currencyFromRecord(*record) : currencyFromRow(row));
    }
    m_currencies = std::move(items);
    emit changed();
}

void CurrencyRepository::showKeptRecords()
{
    std::vector<CurrencyItem> items;
    items.reserve(m_kept.size());
    for (const json &record : m_kept)
        items.push_back(currencyFromRecord(record));
    m_currencies = std::move(items);
    emit changed();
}

void CurrencyRepository::loadFromServer(const std::vector<nlohmann::ordered_json> &currencies)
{
    auto itemServerId = [](const CurrencyItem &item) { return item.serverId; };
    bool merged = false;
    for (const json &currency : currencies) {
        if (!currency.is_object())
            continue;
        mergeCurrency(m_currencies, currencyFromRecord(currency), itemServerId, maxCurrencies);
        mergeCurrency(m_kept, currency, currencyServerId, maxCurrencies);
        merged = true;
    }
    if (!merged)
        return;
    saveKeptRecords();
    emit changed();
}

void CurrencyRepository::saveKeptRecords()
{
    auto cached = json::array();
    for (const json &record : m_kept)
        cached.push_back(record);
    try {
        m_preferences.setString(QString::fromLatin1(cacheKey),
                                QString::fromStdString(cached.dump(-1, ' ', false, json::error_handler_t::replace)));
    } catch (...) {
        qWarning().noquote() << u"CurrencyRepository: the currency cache was not saved: "_qs + currentError();
    }
}

QString CurrencyRepository::baseCurrencySymbol() const
{
    for (const CurrencyItem &item : m_currencies)
        if (item.isBase)
            return item.symbol;
    return QString(u""_qs);
}

void CurrencyRepository::receiveServerLists(AppScope &scope)
{
    scope.setCurrencyReceiver([&scope](const std::vector<nlohmann::ordered_json> &currencies) {
        scope.service<CurrencyRepository>()->loadFromServer(currencies);
    });
}
