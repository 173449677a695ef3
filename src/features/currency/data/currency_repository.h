#pragma once

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class AppScope;
class Preferences;
class QueryWatch;
struct Currency;

// One currency of the shop as the screens show it.
struct CurrencyItem
{
    QString serverId;
    QString code;
    QString name;
    std::optional<QString> nameAr;
    QString symbol;
    double exchangeRate = 1.0;
    bool isBase = false;
    int decimalPlaces = 2;
    bool isActive = true;
};

// The shop's currencies in memory. They come from the table `currencies` as it is now (read at
// once and again after every write to it), each read as the server's record of it says where the
// preferences keep one, or, while the table holds none, from those kept records alone; each list
// the pull hands over is merged in at once.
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

    // Without a database the register holds only what the preferences kept and the server hands.
    explicit CurrencyRepository(Preferences &preferences, AppDatabase *database = nullptr, QObject *parent = nullptr);
    explicit CurrencyRepository(AppScope &scope);
    ~CurrencyRepository() override;

    const std::vector<CurrencyItem> &currencies() const { return m_currencies; }

    // Merges the server's records into the register: a record takes the place of the currency of
    // its server id, a new one goes at the end (a pull since the last cursor lists only what
    // changed). The records kept in the preferences are merged alike; a copy that cannot be kept
    // is let go. Elements that are not objects are passed over.
    void loadFromServer(const std::vector<nlohmann::ordered_json> &currencies);

    // The symbol of the first base currency of the list; empty when none is marked base.
    QString baseCurrencySymbol() const;

    // The scope's pulls hand the server's currency list to the scope's register from now on.
    static void receiveServerLists(AppScope &scope);

signals:
    void changed();

private:
    void showTable(const std::vector<Currency> &rows);
    void showKeptRecords();
    void saveKeptRecords();

    Preferences &m_preferences;
    std::vector<CurrencyItem> m_currencies;
    // The server's records as the preferences keep them, merged like the register.
    std::vector<nlohmann::ordered_json> m_kept;
    std::unique_ptr<QueryWatch> m_tableWatch;
};
