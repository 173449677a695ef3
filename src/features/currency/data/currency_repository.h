#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

class AppDatabase;
class AppScope;
class Preferences;
class SyncQueueDao;
struct Currency;

// One rate of a currency against the base, as it was recorded.
struct ExchangeRateEntry
{
    double rate = 1.0;
    DateTime date;
};

// One currency of the shop as the screens show it. Items are values: every change makes new ones.
struct CurrencyItem
{
    // The local id: the row's for a currency read from the table, a new one for each item built
    // from the server's records.
    QString id;
    // "" while the server does not know the currency.
    QString serverId;
    QString code;
    QString name;
    std::optional<QString> nameAr;
    QString symbol;
    // One unit of this currency is worth this many units of the base.
    double exchangeRate = 1.0;
    bool isBase = false;
    int decimalPlaces = 2;
    bool isActive = true;
    DateTime createdAt;
    // Oldest first; every item starts with one entry.
    std::vector<ExchangeRateEntry> rateHistory;
};

// The shop's currencies in memory. At its start the register reads the table `currencies` once;
// while that holds none, the records the server last listed, which the preferences keep. Each list
// the pull hands over is merged in by server id. Only adding a currency is stored and sent; edits,
// new rates and deletions live in memory until the list is read again.
// The list is the tenant's, so the register goes with a sign-out or a change of tenant (a renewed
// token keeps it), and every screen holds the scope's one register.
class CurrencyRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr bool dependsOnSignIn = true;
    static constexpr const char *cacheKey = "cached_currencies";
    // Far more currencies than the world has: a server listing more fills neither the register
    // nor the copy in the preferences.
    static constexpr std::size_t maxCurrencies = 1000;
    using Clock = std::function<DateTime()>;

    // Without a database the register holds only what the preferences kept and the server hands;
    // without a queue an added currency is stored but not sent.
    explicit CurrencyRepository(Preferences &preferences, AppDatabase *database = nullptr,
                                SyncQueueDao *queue = nullptr, Clock clock = &DateTime::now,
                                QObject *parent = nullptr);
    explicit CurrencyRepository(AppScope &scope);
    ~CurrencyRepository() override;

    const std::vector<CurrencyItem> &currencies() const { return m_currencies; }
    // The first item of that id; null when none has it.
    const CurrencyItem *find(const QString &id) const;
    // The first base currency of the list; null when none is marked base.
    const CurrencyItem *baseCurrency() const;
    // Its symbol; empty when there is no base.
    QString baseCurrencySymbol() const;

    // Merges the server's records: a record takes the place of the currency of its server id
    // (which keeps its local id and history, the rate appended when it changed), a new one goes at
    // the end, the rest stay. `wholeList` says the records are all the server has, so a currency
    // of a server id they do not name is dropped. The records kept in the preferences are merged
    // alike. Throws std::invalid_argument, changing nothing, when an element is not an object.
    void loadFromServer(const std::vector<nlohmann::ordered_json> &records, bool wholeList = false);

    // Stores the currency (code upper-cased) and queues it for the server in one transaction;
    // it joins the list once that has committed. Gives its local id; a failed write throws and
    // adds nothing.
    QCoro::Task<QString> add(QString code, QString name, std::optional<QString> nameAr, QString symbol,
                             double exchangeRate, int decimalPlaces);
    // A null Arabic name keeps the one there is.
    void update(const QString &id, const QString &name, const std::optional<QString> &nameAr, const QString &symbol,
                int decimalPlaces);
    // Appends the rate to the history, even when it is the current one.
    void updateRate(const QString &id, double rate);
    // The base currency and an id not in the list stay.
    void remove(const QString &id);
    // The amount in the target currency. An id not in the list, or a target rate that is not above
    // 0, gives 0.0: there is nothing to convert it by.
    double convert(const QString &fromId, const QString &toId, double amount) const;

    // The scope's pulls hand the server's currency list to the scope's register from now on.
    static void receiveServerLists(AppScope &scope);

signals:
    void changed();

private:
    void showTable(const std::vector<Currency> &rows);
    void loadFromCache();
    void saveToCache();
    void replace(std::vector<CurrencyItem> items);

    Preferences &m_preferences;
    SyncQueueDao *m_queue;
    AppDatabase *m_database;
    Clock m_clock;
    std::vector<CurrencyItem> m_currencies;
    // The server's records as the preferences keep them, merged like the register.
    std::vector<nlohmann::ordered_json> m_kept;
    // The server handed a list before the table's rows arrived: those rows then go under it.
    bool m_heardFromServer = false;
};
