#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class HttpClient;
class Preferences;

// Server id (text) to local id, per entity, shared by every pull that runs on one pull service.
struct PullIdMaps
{
    QHash<QString, QString> categories;
    QHash<QString, QString> brands;
    QHash<QString, QString> units;
    QHash<QString, QString> contacts;
    QHash<QString, QString> accounts;
    QHash<QString, QString> products;
    QHash<QString, QString> roles;
    QHash<QString, QString> subscriptionTypes;
    QHash<QString, QString> subscriptions;
    // Refilled from its table by the variant pull on every run, so a full pull keeps it.
    QHash<QString, QString> variants;

    // What a full pull empties at its start: every map but the variants'.
    void clearForFullPull()
    {
        categories.clear();
        brands.clear();
        units.clear();
        contacts.clear();
        accounts.clear();
        products.clear();
        roles.clear();
        subscriptionTypes.clear();
        subscriptions.clear();
    }
};

// The pauses of a pull. Tests zero them or record them; nothing else changes them.
struct PullWaits
{
    std::chrono::milliseconds afterEntity{200};
    std::chrono::milliseconds afterStep{800};
    std::array<std::chrono::milliseconds, 3> afterRateLimit{std::chrono::seconds(5), std::chrono::seconds(10),
                                                            std::chrono::seconds(20)};
    // How a pause is spent; empty: a timer on the calling thread.
    std::function<QCoro::Task<void>(std::chrono::milliseconds)> wait;
};

// What a mapper works with: the tenant client of the current sign-in, the database, the cursor
// store and the service's id maps. The maps outlive a mapper run; a mapper withdraws the entries
// it added in a transaction that rolled back.
struct PullContext
{
    AppDatabase &db;
    std::shared_ptr<HttpClient> client;
    Preferences &preferences;
    PullIdMaps &maps;
    // A mapper that catches a failure of its own and completes says so here, so the activity log
    // still shows its step as failed. May be empty.
    std::function<void(QString error)> caughtFailure = {};
    // With the server's currency list, before the currencies are written. May be empty.
    std::function<void(const std::vector<nlohmann::ordered_json> &currencies, bool wholeList)> currencies = {};
};
