#pragma once

#include "core/api/tenant_http_client.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/web_socket_timing.h"

#include <QString>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <vector>

class AppDatabase;
class AuthNotifier;
class ConnectivityMonitor;
class ConnectivitySource;
class AuthRepository;
class CurrentUserProfileNotifier;
class DataSyncService;
class LoginFormState;
class LocaleNotifier;
class NumberPoolService;
class Preferences;
class QNetworkAccessManager;
class RegisterRepository;
class SecureStore;
class SupplierBalances;
class SyncActivityNotifier;
class SyncEngine;
class SyncQueueDao;
class SyncSnapshotService;
class SyncStateNotifier;
class SyncTrace;
class TenantResolver;
class UserRepository;
class WebSocketService;

class AppScope;

// A service of the typed slot is made from the scope. One that belongs to a sign-in (it holds the
// tenant's data or anything else the next user must not inherit) says so with
//     static constexpr bool dependsOnSignIn = true;
// It is made again after a sign-out or a sign-in to another tenant; a renewed token keeps it, so
// it reads the clients at the moment of each call.
template <class T>
concept ScopedService = std::constructible_from<T, AppScope &>;
template <class T>
concept SignInService = ScopedService<T> && requires
{
    requires T::dependsOnSignIn;
};

// The composition root: every service is made on first use and kept for the life of the scope
// (the process, or one test). Tests build a scope on a temporary data folder and may hand it
// their own preferences and secure store.
class AppScope
{
public:
    // dataDir holds the database file and the preferences file.
    explicit AppScope(QString dataDir, std::unique_ptr<Preferences> preferences = {},
                      std::unique_ptr<SecureStore> secureStore = {});
    ~AppScope();
    AppScope(const AppScope &) = delete;
    AppScope &operator=(const AppScope &) = delete;

    const QString &dataDir() const { return m_dataDir; }
    AppDatabase &appDatabase();
    Preferences &preferences();
    SecureStore &secureStore();
    // Closes the database; the next appDatabase() opens the file anew.
    void closeDatabase();

    AuthNotifier &authNotifier();
    // The service's base domain (ServiceSettings), read once per scope.
    const QString &baseDomain();
    // One network manager, so clients share their connections.
    QNetworkAccessManager &networkAccessManager();
    // Time-outs and the rate-limit wait of the clients made from now on; tests shorten them.
    void setHttpTiming(TenantHttpClient::Timing timing);
    const TenantHttpClient::Timing &httpTiming() const { return m_httpTiming; }
    // How long a change posted at once may take in all (DirectPost::timeLimit); tests shorten it.
    void setDirectPostLimit(std::chrono::milliseconds limit) { m_directPostLimit = limit; }
    std::chrono::milliseconds directPostLimit() const;
    // The client of the tenant API for the current sign-in state: made again after every change
    // of that state, so read it at the moment of each call. A request under way keeps the client
    // it started on.
    std::shared_ptr<HttpClient> tenantHttpClient();
    // The central API without credentials, made once.
    std::shared_ptr<HttpClient> centralHttpClient();
    // The central API with the token and tenant header, made again like the tenant client.
    std::shared_ptr<HttpClient> authenticatedCentralHttpClient();
    // Registration of a new tenant on the central API; holds nothing but this scope.
    RegisterRepository &registerRepository();
    CurrentUserProfileNotifier &currentUserProfile();
    LocaleNotifier &localeNotifier();
    SyncEngine &syncEngine();
    // Document numbers issued offline from ranges the server granted; kept for the scope.
    NumberPoolService &numberPoolService();
    // On the open database; made again after closeDatabase().
    SyncQueueDao &syncQueueDao();
    // The pull of the server's data, on the open database: made again after every change of
    // the sign-in state, so read it at the moment of each call and hold the pointer while
    // waiting on it.
    std::shared_ptr<DataSyncService> dataSyncService();
    using DataSyncServiceFactory = std::function<std::shared_ptr<DataSyncService>(AppDatabase &)>;
    // Tests watch what the engine asks of the pull through a service of their own.
    void setDataSyncServiceFactory(DataSyncServiceFactory factory);
    // The pull's pauses for the services made from now on; tests zero or record them.
    void setPullWaits(PullWaits waits);
    // Where the server's currency list goes when a pull reads it (the currency register, set
    // by whoever composes the program); a receiver that throws is logged and the pull goes on.
    using CurrencyReceiver =
        std::function<void(const std::vector<nlohmann::ordered_json> &currencies, bool wholeList)>;
    void setCurrencyReceiver(CurrencyReceiver receiver) { m_currencyReceiver = std::move(receiver); }
    // The pull's progress, kept for the scope.
    SyncStateNotifier &syncState();
    // Whether the device has a network link; kept for the scope.
    ConnectivityMonitor &connectivityMonitor();
    // The platform source the monitor is made with; tests give theirs before its first use.
    void setConnectivitySource(std::unique_ptr<ConnectivitySource> source);
    // The tenant's real-time channel, kept for the scope.
    WebSocketService &webSocketService();
    // The channel's delays; tests shorten them before its first use.
    void setWebSocketTiming(WebSocketTiming timing);
    // Suppliers' payable balances as the views show them.
    SupplierBalances &supplierBalances();
    // The sync trace log, its files in the data folder's "sync_trace"; kept for the scope.
    SyncTrace &syncTrace();
    // The in-memory log of recent pushes and pulls; kept for the scope.
    SyncActivityNotifier &syncActivity();
    // Snapshots of the synchronised rows and their difference, in the data folder's
    // "sync_snapshots"; kept for the scope.
    SyncSnapshotService &syncSnapshotService();
    // The users and roles of the users screen, on the open database; made again after
    // closeDatabase(), so its users last as long as the database stays open.
    UserRepository &userRepository();
    // The sign-in, and the short-lived clients it reaches the tenant through.
    AuthRepository &authRepository();
    TenantResolver &tenantResolver();
    // The sign-in screen's error text and busy flag, kept for the process.
    LoginFormState &loginFormState();

    // The features' services, which the scope does not name: made from the scope on first use
    // and kept for the scope, as a reference. A service of one sign-in comes as a shared pointer
    // instead and is made again after a sign-out or a change of tenant, so read it at the moment
    // of each call and hold the pointer while waiting on it: the old one lives on only in the
    // hands of whoever still holds it. A service kept for the scope must not keep one.
    template <ScopedService T> decltype(auto) service()
    {
        if constexpr (SignInService<T>)
            return sharedService<T>();
        else
            return *sharedService<T>();
    }

private:
    struct ServiceSlot
    {
        std::type_index type;
        std::shared_ptr<void> service;
        bool dependsOnSignIn;
    };

    template <class T> std::shared_ptr<T> sharedService()
    {
        if (std::shared_ptr<void> kept = keptService(typeid(T)))
            return std::static_pointer_cast<T>(kept);
        // Made before it is kept: its constructor may ask the slot for the services it needs.
        auto made = std::make_shared<T>(*this);
        keepService(typeid(T), made, SignInService<T>);
        return made;
    }
    std::shared_ptr<void> keptService(std::type_index type) const;
    void keepService(std::type_index type, std::shared_ptr<void> service, bool dependsOnSignIn);
    void dropSignInServices();
    // Last made, first gone: a service may use those it asked for while it was made.
    void dropAllServices();
    // Closes the real-time channel and stops the change poll, if they were ever made.
    void endTenantSync();
    // Every pull service this scope made and someone still holds gives up its pull.
    void stopPulls();

    QString m_dataDir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SecureStore> m_secureStore;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::optional<QString> m_baseDomain;
    TenantHttpClient::Timing m_httpTiming;
    std::optional<std::chrono::milliseconds> m_directPostLimit;
    std::shared_ptr<HttpClient> m_tenantClient;
    std::shared_ptr<HttpClient> m_centralClient;
    std::shared_ptr<HttpClient> m_authenticatedCentralClient;
    // Declared after the stores they use, so they go first.
    std::unique_ptr<SyncTrace> m_syncTrace;
    std::unique_ptr<SyncActivityNotifier> m_syncActivity;
    std::unique_ptr<SyncSnapshotService> m_syncSnapshotService;
    std::unique_ptr<AuthNotifier> m_authNotifier;
    std::unique_ptr<CurrentUserProfileNotifier> m_currentUserProfile;
    std::unique_ptr<LocaleNotifier> m_localeNotifier;
    std::unique_ptr<SyncEngine> m_syncEngine;
    std::unique_ptr<NumberPoolService> m_numberPoolService;
    std::unique_ptr<SyncQueueDao> m_syncQueueDao;
    std::shared_ptr<DataSyncService> m_dataSyncService;
    DataSyncServiceFactory m_dataSyncServiceFactory;
    PullWaits m_pullWaits;
    CurrencyReceiver m_currencyReceiver;
    std::vector<std::weak_ptr<DataSyncService>> m_madePulls;
    std::unique_ptr<SyncStateNotifier> m_syncState;
    std::unique_ptr<ConnectivitySource> m_connectivitySource;
    std::unique_ptr<ConnectivityMonitor> m_connectivityMonitor;
    std::unique_ptr<SupplierBalances> m_supplierBalances;
    std::unique_ptr<WebSocketService> m_webSocketService;
    std::optional<WebSocketTiming> m_webSocketTiming;
    // The tenant the last sign-in state named; a change closes what belonged to the old one.
    std::optional<QString> m_signedInTenant;
    std::unique_ptr<UserRepository> m_userRepository;
    std::unique_ptr<TenantResolver> m_tenantResolver;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<LoginFormState> m_loginFormState;
    std::unique_ptr<RegisterRepository> m_registerRepository;
    // In the order they were made.
    std::vector<ServiceSlot> m_services;
};
