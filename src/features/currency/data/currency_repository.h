#pragma once

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppScope;
class Preferences;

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

// The shop's currencies in memory, as the server last listed them. The list is the tenant's, so
// the register goes with the sign-in.
class CurrencyRepository : public QObject
{
    Q_OBJECT

public:
    static constexpr bool dependsOnSignIn = true;
    static constexpr const char *cacheKey = "cached_currencies";

    explicit CurrencyRepository(Preferences &preferences, QObject *parent = nullptr);
    explicit CurrencyRepository(AppScope &scope);

    const std::vector<CurrencyItem> &currencies() const { return m_currencies; }

    // Takes the server's list in place of the one held, and keeps a copy of it in the
    // preferences for the next start; a copy that cannot be kept is let go.
    void loadFromServer(const std::vector<nlohmann::ordered_json> &currencies);

    // The symbol of the first base currency of the list; empty when none is marked base.
    QString baseCurrencySymbol() const;

    // The scope's pulls hand the server's currency list to the scope's register from now on.
    static void receiveServerLists(AppScope &scope);

signals:
    void changed();

private:
    Preferences &m_preferences;
    std::vector<CurrencyItem> m_currencies;
};
