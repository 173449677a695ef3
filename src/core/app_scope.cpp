#include "core/app_scope.h"

#include "core/api/service_settings.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/login_form_state.h"
#include "core/auth/register_repository.h"
#include "core/auth/tenant_resolver.h"
#include "core/auth/user_repository.h"
#include "core/db/app_database.h"
#include "core/l10n/locale_notifier.h"
#include "core/storage/keychain_secure_store.h"
#include "core/storage/preferences.h"
#include "core/supplier_balances.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/debug/sync_snapshot.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/direct_post.h"
#include "core/sync/number_pool_service.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/sync/web_socket_service.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/current_error.h"
#include "core/utils/device_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

AppScope::AppScope(QString dataDir, std::unique_ptr<Preferences> preferences, std::unique_ptr<SecureStore> secureStore)
    : m_dataDir(std::move(dataDir)), m_preferences(std::move(preferences)), m_secureStore(std::move(secureStore))
{
}

AppScope::~AppScope()
{
    // The poll and the channel stop first. Requests still under way then end (as cancelled)
    // and the database closes (later calls fail at once), so the passes and cycles waiting on
    // either finish while every service they touch still exists. An answer can let its caller
    // go on to a next call; each round ends the requests begun meanwhile, and a cycle takes a
    // handful of steps, so the rounds end them all.
    endTenantSync();
    stopPulls();
    const auto settle = [this](int rounds) {
        for (int round = 0; round < rounds; ++round) {
            if (m_network)
                for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
                    if (reply->isRunning())
                        reply->abort();
            QCoreApplication::sendPostedEvents();
        }
    };
    // While the database still takes the outcomes of the cancelled requests.
    settle(8);
    if (m_database)
        m_database->close();
    settle(32);
    // Before the core services they were made from.
    dropAllServices();
}

void AppScope::endTenantSync()
{
    if (m_webSocketService)
        m_webSocketService->close();
    if (m_syncEngine)
        m_syncEngine->stopPeriodicSync();
}

AppDatabase &AppScope::appDatabase()
{
    if (!m_database)
        m_database =
            std::make_unique<AppDatabase>(QDir(m_dataDir).filePath(QString::fromLatin1(AppDatabase::fileName)));
    return *m_database;
}

Preferences &AppScope::preferences()
{
    if (!m_preferences)
        m_preferences =
            std::make_unique<SettingsPreferences>(QDir(m_dataDir).filePath(QStringLiteral("preferences.ini")));
    return *m_preferences;
}

SecureStore &AppScope::secureStore()
{
    if (!m_secureStore)
        m_secureStore = std::make_unique<KeychainSecureStore>();
    return *m_secureStore;
}

void AppScope::closeDatabase()
{
    m_userRepository.reset();
    m_syncQueueDao.reset();
    // A pull under way holds its service: it must not go on with the database that closes.
    stopPulls();
    m_dataSyncService.reset();
    m_database.reset();
}

AuthNotifier &AppScope::authNotifier()
{
    if (!m_authNotifier) {
        m_authNotifier = std::make_unique<AuthNotifier>(secureStore(), preferences());
        QObject::connect(m_authNotifier.get(), &AuthNotifier::changed, m_authNotifier.get(), [this] {
            // Clients carry the state they were made with; the next call gets one made anew.
            m_tenantClient.reset();
            m_authenticatedCentralClient.reset();
            // The pull's id maps belong to the sign-in they were filled under.
            m_dataSyncService.reset();
            // Whatever road led out of the sign-in, the next user must not inherit this one's
            // modules.
            const AuthState &state = m_authNotifier->state();
            if (!state.loading && !state.isSignedIn() && m_currentUserProfile)
                m_currentUserProfile->setProfile(CurrentUserProfile{});
            if (state.loading)
                return;
            // Signed out, or signed in to another tenant: the old tenant's services go, and its
            // channel and poll end now, so nothing of it reaches the next sign-in. A renewed
            // token is the same sign-in and keeps them.
            const std::optional<QString> tenant = state.isSignedIn() ? state.tenantDomain : std::nullopt;
            if (tenant == m_signedInTenant)
                return;
            dropSignInServices();
            if (m_signedInTenant)
                endTenantSync();
            m_signedInTenant = tenant;
        });
    }
    return *m_authNotifier;
}

const QString &AppScope::baseDomain()
{
    if (!m_baseDomain)
        m_baseDomain = ServiceSettings::baseDomain(preferences());
    return *m_baseDomain;
}

QNetworkAccessManager &AppScope::networkAccessManager()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

void AppScope::setHttpTiming(TenantHttpClient::Timing timing)
{
    m_httpTiming = std::move(timing);
    m_tenantClient.reset();
    m_centralClient.reset();
    m_authenticatedCentralClient.reset();
    // It holds the tenant client it was made with.
    m_dataSyncService.reset();
}

std::chrono::milliseconds AppScope::directPostLimit() const
{
    return m_directPostLimit.value_or(DirectPost::timeLimit);
}

std::shared_ptr<HttpClient> AppScope::tenantHttpClient()
{
    AuthNotifier &auth = authNotifier();
    if (!m_tenantClient)
        m_tenantClient = TenantHttpClient::make(auth.state(), DeviceInfo::deviceId(), baseDomain(), auth, m_httpTiming,
                                                &networkAccessManager());
    return m_tenantClient;
}

std::shared_ptr<HttpClient> AppScope::centralHttpClient()
{
    if (!m_centralClient)
        m_centralClient = TenantHttpClient::makeCentral(baseDomain(), m_httpTiming, &networkAccessManager());
    return m_centralClient;
}

std::shared_ptr<HttpClient> AppScope::authenticatedCentralHttpClient()
{
    AuthNotifier &auth = authNotifier();
    if (!m_authenticatedCentralClient)
        m_authenticatedCentralClient = TenantHttpClient::makeAuthenticatedCentral(
            auth.state(), baseDomain(), m_httpTiming, &networkAccessManager());
    return m_authenticatedCentralClient;
}

RegisterRepository &AppScope::registerRepository()
{
    if (!m_registerRepository)
        m_registerRepository = std::make_unique<RegisterRepository>(*this);
    return *m_registerRepository;
}

CurrentUserProfileNotifier &AppScope::currentUserProfile()
{
    if (!m_currentUserProfile)
        m_currentUserProfile = std::make_unique<CurrentUserProfileNotifier>(secureStore(), preferences());
    return *m_currentUserProfile;
}

LocaleNotifier &AppScope::localeNotifier()
{
    if (!m_localeNotifier)
        m_localeNotifier = std::make_unique<LocaleNotifier>(preferences());
    return *m_localeNotifier;
}

SyncEngine &AppScope::syncEngine()
{
    if (!m_syncEngine)
        m_syncEngine = std::make_unique<SyncEngine>(*this);
    return *m_syncEngine;
}

NumberPoolService &AppScope::numberPoolService()
{
    if (!m_numberPoolService)
        m_numberPoolService = std::make_unique<NumberPoolService>(*this);
    return *m_numberPoolService;
}

SyncQueueDao &AppScope::syncQueueDao()
{
    if (!m_syncQueueDao) {
        m_syncQueueDao = std::make_unique<SyncQueueDao>(appDatabase());
        m_syncQueueDao->setTenantSource([this] { return authNotifier().state().tenantDomain.value_or(QString()); });
        m_syncQueueDao->setTrace(&syncTrace());
        // Every queued change asks the engine for a push shortly after.
        m_syncQueueDao->onEnqueued = [this] { syncEngine().onEnqueued(); };
    }
    return *m_syncQueueDao;
}

namespace {

// The pull's profile callback takes up the new profile and the role list without the pull waiting
// for either; their failures stay theirs.
QCoro::Task<void> takeProfile(QPointer<CurrentUserProfileNotifier> profile, nlohmann::ordered_json reply)
{
    try {
        if (profile) {
            QCoro::Task<void> taken = profile->setFromApiResponse(std::move(reply));
            co_await taken;
        }
    } catch (...) {
        qWarning().noquote() << u"DataSync: profile callback error (non-fatal): "_qs + currentError();
    }
}

QCoro::Task<void> reloadRoles(QPointer<UserRepository> users)
{
    try {
        if (users) {
            QCoro::Task<void> reloaded = users->loadRolesFromDb();
            co_await reloaded;
        }
    } catch (...) {
        qWarning().noquote() << u"DataSync: profile callback error (non-fatal): "_qs + currentError();
    }
}

} // namespace

std::shared_ptr<DataSyncService> AppScope::dataSyncService()
{
    if (m_dataSyncService)
        return m_dataSyncService;
    if (m_dataSyncServiceFactory) {
        m_dataSyncService = m_dataSyncServiceFactory(appDatabase());
        return m_dataSyncService;
    }
    DataSyncService::Wiring wiring;
    wiring.client = tenantHttpClient();
    wiring.preferences = &preferences();
    wiring.trace = &syncTrace();
    wiring.waits = m_pullWaits;
    wiring.callbacks.onEntitySynced = [this](const QString &entity, qint64 count, std::optional<QString> error) {
        try {
            syncActivity().logPull(entity, count, std::move(error));
        } catch (...) {
            qWarning().noquote() << u"DataSync.onEntitySynced["_qs + entity + u"]: activity log failed: "_qs +
                                        currentError();
        }
    };
    wiring.callbacks.onProfileSynced = [this](const nlohmann::ordered_json &profile) {
        try {
            takeProfile(QPointer<CurrentUserProfileNotifier>(&currentUserProfile()), profile);
            reloadRoles(QPointer<UserRepository>(&userRepository()));
        } catch (...) {
            qWarning().noquote() << u"DataSync: profile callback error (non-fatal): "_qs + currentError();
        }
    };
    wiring.callbacks.onCurrenciesSynced = [this](const std::vector<nlohmann::ordered_json> &currencies,
                                                 bool wholeList) {
        try {
            if (m_currencyReceiver)
                m_currencyReceiver(currencies, wholeList);
        } catch (...) {
            qWarning().noquote() << u"DataSync: currency callback error (non-fatal): "_qs + currentError();
        }
    };
    wiring.callbacks.onRateLimited = [this] { syncEngine().notifyRateLimited(); };
    m_dataSyncService = std::make_shared<DataSyncService>(appDatabase(), std::move(wiring));
    std::erase_if(m_madePulls, [](const std::weak_ptr<DataSyncService> &made) { return made.expired(); });
    m_madePulls.push_back(m_dataSyncService);
    return m_dataSyncService;
}

void AppScope::stopPulls()
{
    // Also those of earlier sign-ins that a caller still holds: their callbacks reach this scope.
    for (const std::weak_ptr<DataSyncService> &made : m_madePulls)
        if (const std::shared_ptr<DataSyncService> pull = made.lock())
            pull->stop();
}

void AppScope::setDataSyncServiceFactory(DataSyncServiceFactory factory)
{
    m_dataSyncServiceFactory = std::move(factory);
    m_dataSyncService.reset();
}

void AppScope::setPullWaits(PullWaits waits)
{
    m_pullWaits = std::move(waits);
    m_dataSyncService.reset();
}

SyncStateNotifier &AppScope::syncState()
{
    if (!m_syncState)
        m_syncState = std::make_unique<SyncStateNotifier>();
    return *m_syncState;
}

ConnectivityMonitor &AppScope::connectivityMonitor()
{
    if (!m_connectivityMonitor) {
        if (!m_connectivitySource)
            m_connectivitySource = makePlatformConnectivitySource();
        m_connectivityMonitor = std::make_unique<ConnectivityMonitor>(std::move(m_connectivitySource));
    }
    return *m_connectivityMonitor;
}

void AppScope::setConnectivitySource(std::unique_ptr<ConnectivitySource> source)
{
    m_connectivitySource = std::move(source);
}

WebSocketService &AppScope::webSocketService()
{
    if (!m_webSocketService)
        m_webSocketService = std::make_unique<WebSocketService>(*this, m_webSocketTiming.value_or(WebSocketTiming()));
    return *m_webSocketService;
}

void AppScope::setWebSocketTiming(WebSocketTiming timing)
{
    m_webSocketTiming = timing;
}

SupplierBalances &AppScope::supplierBalances()
{
    if (!m_supplierBalances)
        m_supplierBalances = std::make_unique<SupplierBalances>();
    return *m_supplierBalances;
}

SyncTrace &AppScope::syncTrace()
{
    if (!m_syncTrace)
        m_syncTrace = std::make_unique<SyncTrace>(preferences(), m_dataDir);
    return *m_syncTrace;
}

SyncActivityNotifier &AppScope::syncActivity()
{
    if (!m_syncActivity)
        m_syncActivity = std::make_unique<SyncActivityNotifier>();
    return *m_syncActivity;
}

SyncSnapshotService &AppScope::syncSnapshotService()
{
    if (!m_syncSnapshotService)
        m_syncSnapshotService = std::make_unique<SyncSnapshotService>(*this);
    return *m_syncSnapshotService;
}

UserRepository &AppScope::userRepository()
{
    if (!m_userRepository)
        m_userRepository = std::make_unique<UserRepository>(appDatabase());
    return *m_userRepository;
}

AuthRepository &AppScope::authRepository()
{
    if (!m_authRepository)
        m_authRepository = std::make_unique<AuthRepository>(*this);
    return *m_authRepository;
}

TenantResolver &AppScope::tenantResolver()
{
    if (!m_tenantResolver)
        m_tenantResolver = std::make_unique<TenantResolver>(*this);
    return *m_tenantResolver;
}

LoginFormState &AppScope::loginFormState()
{
    if (!m_loginFormState)
        m_loginFormState = std::make_unique<LoginFormState>();
    return *m_loginFormState;
}

std::shared_ptr<void> AppScope::keptService(std::type_index type) const
{
    for (const ServiceSlot &slot : m_services)
        if (slot.type == type)
            return slot.service;
    return nullptr;
}

void AppScope::keepService(std::type_index type, std::shared_ptr<void> service, bool dependsOnSignIn)
{
    m_services.push_back(ServiceSlot{type, std::move(service), dependsOnSignIn});
}

void AppScope::dropSignInServices()
{
    // Taken out of the slot before they go, so a destructor that asks the scope for a service
    // finds the slot as it will stay.
    std::vector<ServiceSlot> kept;
    std::vector<ServiceSlot> dropped;
    for (ServiceSlot &slot : m_services)
        (slot.dependsOnSignIn ? dropped : kept).push_back(std::move(slot));
    m_services = std::move(kept);
    while (!dropped.empty())
        dropped.pop_back();
}

void AppScope::dropAllServices()
{
    while (!m_services.empty()) {
        ServiceSlot last = std::move(m_services.back());
        m_services.pop_back();
    }
}
