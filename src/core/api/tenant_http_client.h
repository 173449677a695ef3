#pragma once

#include "core/api/http_client.h"
#include "core/auth/auth_notifier.h"

#include <QPointer>

// The clients of the tenant API and of the central API, made from one sign-in state. A new
// client is made for every change of that state; each keeps the values it was made with.
class TenantHttpClient
{
public:
    struct Timing
    {
        std::chrono::milliseconds connectTimeout{15000};
        std::chrono::milliseconds receiveTimeout{30000};
        std::chrono::milliseconds centralTimeout{15000};
        std::chrono::milliseconds renewalTimeout{10000};
        // The whole time one request may take; the short calls of a sign-in or a renewal take
        // no longer than their connect and receive limits together.
        std::chrono::milliseconds requestDeadline{kDefaultRequestDeadline};
        // How a rate-limit wait is spent; tests replace it so nothing waits for real.
        std::function<QCoro::Task<void>(std::chrono::seconds)> wait;
    };

    static constexpr int defaultRetryAfterSeconds = 5;
    static constexpr int maxRetryAfterSeconds = 30;
    static inline const QString rateLimitRetriedKey = QStringLiteral("_429_retried");

    // The tenant client: JSON headers, the platform and version headers, the device id and,
    // while a token is known, the bearer token; base URL from the state's tenant domain, else the
    // service's base domain. Its error handler waits out one 429 and renews the token once on a
    // 401 through `auth` (signing out when renewal fails).
    static std::shared_ptr<HttpClient> make(const AuthState &state, const QString &deviceId, const QString &baseDomain,
                                            AuthNotifier &auth, Timing timing,
                                            QNetworkAccessManager *network = nullptr);
    // The central client without credentials.
    static std::shared_ptr<HttpClient> makeCentral(const QString &baseDomain, const Timing &timing,
                                                   QNetworkAccessManager *network = nullptr);
    // The central client with the bearer token and "X-Tenant-Domain" while they are known.
    static std::shared_ptr<HttpClient> makeAuthenticatedCentral(const AuthState &state, const QString &baseDomain,
                                                                const Timing &timing,
                                                                QNetworkAccessManager *network = nullptr);

    // Seconds to wait after a 429: the "retry-after" header as whole seconds, 5 when it does not
    // parse, kept within 5 to 30.
    static int retryAfterSeconds(const QByteArray &retryAfter);
    // The headers every JSON client sends.
    static HttpHeaders jsonHeaders();
    // The whole deadline of a short call (a sign-in, a renewal) with these limits.
    static std::chrono::milliseconds shortCallDeadline(const Timing &timing, std::chrono::milliseconds connect,
                                                       std::chrono::milliseconds receive);
};
