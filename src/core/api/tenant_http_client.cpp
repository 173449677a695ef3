/*
 * Builds the tenant and central HTTP clients and holds the recovery that a tenant client runs when
 * a request fails. A 429 is waited out and the request sent again; a 401 leads to one token
 * renewal, which other failing requests wait for at a shared gate before they replay. Replays go
 * through the same client, so marks in the request's extra map keep them from starting the same
 * recovery twice. The state behind this is shared by the handler and its running coroutines, and
 * so lasts as long as they need it.
 */
#include "core/api/tenant_http_client.h"

#include "core/api/endpoints.h"
#include "core/api/renewal_gate.h"

#include <QCoroSignal>

#include <QCoroTimer>
#include <QDebug>
#include <QTimer>

#include <memory>

namespace {

// What one tenant client instance remembers for its error handler.
struct TenantClientState
{
    // A copy from when the client was made; its token is the one the renewal is sent with.
    AuthState auth;
    QString baseUrl;
    RenewalGate renewal;
    // Turns null when the notifier is destroyed, which can happen while a handler waits.
    QPointer<AuthNotifier> notifier;
    TenantHttpClient::Timing timing;
    QNetworkAccessManager *network = nullptr;
};

QCoro::Task<void> sleepFor(std::chrono::seconds seconds)
{
    // The timer lives in the coroutine's frame and so lasts until the wait is over.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(seconds);
    co_await timer;
}

// A missing or empty token gives no header at all rather than a "Bearer " with nothing after it.
HttpHeaders bearer(const std::optional<QString> &token)
{
    if (!token || token->isEmpty())
        return {};
    return {{"Authorization", "Bearer " + token->toUtf8()}};
}

void startLogout(const QPointer<AuthNotifier> &notifier)
{
    if (notifier)
        notifier->logout();
}

const QString replayedAfterRenewalKey = QStringLiteral("_401_replayed");

// Holds the client by value so that it lives until the reply is in, even if its owner drops it
// meanwhile.
QCoro::Task<HttpResponse> replayWithToken(std::shared_ptr<HttpClient> client, const HttpError &error,
                                          const QString &token)
{
    HttpRequest replay = error.request();
    replay.setHeader("Authorization", "Bearer " + token.toUtf8());
    // With this mark a second 401 is thrown on by handleTenantError instead of leading to another
    // replay.
    replay.extra.insert(replayedAfterRenewalKey, true);
    QCoro::Task<HttpResponse> replayed = client->send(std::move(replay));
    co_return co_await replayed;
}

// Renews the token once and replays the request on the client that failed; on any failure,
// signs out and hands back the request's own 401.
QCoro::Task<HttpResponse> renewAndReplay(std::shared_ptr<TenantClientState> state, std::shared_ptr<HttpClient> client,
                                         HttpError error)
{
    RenewalGate &gate = state->renewal;
    // Set before the first wait, so a 401 handled while the renewal runs finds the gate taken and
    // does not start a second one.
    gate.running = true;
    try {
        HttpClientOptions options;
        options.baseUrl = state->baseUrl;
        options.connectTimeout = state->timing.renewalTimeout;
        options.receiveTimeout = state->timing.renewalTimeout;
        options.deadline =
            TenantHttpClient::shortCallDeadline(state->timing, options.connectTimeout, options.receiveTimeout);
        options.headers = TenantHttpClient::jsonHeaders();
        options.credentialHeaders = bearer(state->auth.token);
        options.network = state->network;
        // This client gets no error handler, so a 401 to the renewal itself cannot start another
        // renewal.
        auto renewal = std::make_shared<HttpClient>(std::move(options));
        QCoro::Task<HttpResponse> renewed = renewal->send(HttpRequest::post(u"/refresh-token"_qs));
        const HttpResponse reply = co_await renewed;
        std::optional<QString> token;
        // A blank body, a missing token and a null token do not throw: the token stays unset, and
        // control runs past the try block to the sign-out below.
        if (!reply.body.trimmed().isEmpty()) {
            const auto body = reply.json();
            if (!body || !body->is_object())
                throw std::runtime_error("the renewal reply is not a JSON object");
            const auto it = body->find("token");
            if (it != body->end() && !it->is_null()) {
                if (!it->is_string())
                    throw std::runtime_error("the renewal reply's token is not text");
                token = QString::fromStdString(it->get<std::string>());
            }
        }
        if (token && !token->isEmpty()) {
            if (!state->notifier)
                throw std::runtime_error("signed out meanwhile");
            // Stored before the gate opens: if storing throws, the gate still counts as running,
            // and the code after the catch blocks tells the waiting requests that the renewal
            // failed.
            QCoro::Task<void> stored = state->notifier->updateToken(*token);
            co_await stored;
            // Requests waiting on this renewal may replay from here on.
            gate.renewedToken = token;
            gate.running = false;
            // The token and the flag are set before the signal because a waiting request may
            // resume inside it and read them at once.
            emit gate.finished();
            QCoro::Task<HttpResponse> replayed = replayWithToken(client, error, *token);
            co_return co_await replayed;
        }
    } catch (const HttpError &failure) {
        qWarning().noquote() << u"DioClient: token refresh failed ("_qs +
                                    (failure.response() ? QString::number(failure.statusCode()) : u"null"_qs) +
                                    u"), logging out"_qs;
    } catch (const std::exception &failure) {
        qWarning().noquote() << u"DioClient: token refresh error: "_qs + QString::fromUtf8(failure.what());
    }
    // Still running means the waiting requests have not been released. The failed flag is set
    // before the signal, so they throw their own 401 instead of starting a renewal.
    if (gate.running) {
        gate.running = false;
        gate.failed = true;
        emit gate.finished();
    }
    startLogout(state->notifier);
    throw error;
}

// Decides what follows a failed request: a returned response becomes its result, a throw hands the
// error on. Statuses other than 429 and 401 are thrown on unchanged.
QCoro::Task<HttpResponse> handleTenantError(std::shared_ptr<TenantClientState> state,
                                            std::shared_ptr<HttpClient> client, HttpError error)
{
    const int status = error.statusCode();
    if (status == 429) {
        if (error.request().extra.value(TenantHttpClient::rateLimitRetriedKey).toBool())
            throw error;
        const int seconds = TenantHttpClient::retryAfterSeconds(error.response()->header("retry-after"));
        qInfo().noquote() << u"DioClient: 429 rate limited, waiting "_qs + QString::number(seconds) + u"s..."_qs;
        QCoro::Task<void> waited = state->timing.wait(std::chrono::seconds(seconds));
        co_await waited;
        HttpRequest replay = error.request();
        // The copy keeps the marks it already has, so a request replayed after a renewal can still
        // wait out one 429 without becoming open to a second renewal.
        replay.extra.insert(TenantHttpClient::rateLimitRetriedKey, true);
        try {
            QCoro::Task<HttpResponse> replayed = client->send(std::move(replay));
            HttpResponse response = co_await replayed;
            // Whatever the replay failed with is dropped here, and the caller gets the first 429.
            co_return response;
        } catch (...) {
        }
        throw error;
    }
    if (status != 401 || error.request().extra.value(replayedAfterRenewalKey).toBool())
        throw error;
    // The reference stays valid across the wait below because this coroutine holds the state that
    // owns the gate.
    RenewalGate &gate = state->renewal;
    if (gate.running) {
        // Renewed once per client: a 401 that arrives meanwhile waits for that renewal and
        // replays with its token.
        auto finished = qCoro(&gate, &RenewalGate::finished);
        // The signal carries no outcome; after waking, the request reads it from the gate's token
        // and failed flag.
        co_await finished;
    }
    if (gate.renewedToken) {
        QCoro::Task<HttpResponse> replayed = replayWithToken(client, error, *gate.renewedToken);
        co_return co_await replayed;
    }
    // The renewal has already failed and asked for the sign-out, so neither is repeated.
    if (gate.failed)
        throw error;
    QCoro::Task<HttpResponse> renewed = renewAndReplay(state, client, error);
    co_return co_await renewed;
}

} // namespace

HttpHeaders TenantHttpClient::jsonHeaders()
{
    // "Accept-Encoding: gzip, deflate" is added, and the replies decoded, by the network layer.
    return {{"Accept", "application/json"}, {"Content-Type", "application/json"}};
}

// With 10 s to connect and 10 s to receive the deadline is 20 s, but a requestDeadline of 12 s
// would win.
std::chrono::milliseconds TenantHttpClient::shortCallDeadline(const Timing &timing, std::chrono::milliseconds connect,
                                                              std::chrono::milliseconds receive)
{
    return std::min(timing.requestDeadline, connect + receive);
}

// "12" gives 12, "2" is raised to 5 and "120" cut to 30. An absent header or one holding a date
// does not parse and gives 5.
int TenantHttpClient::retryAfterSeconds(const QByteArray &retryAfter)
{
    bool ok = false;
    const int parsed = retryAfter.trimmed().toInt(&ok);
    const int seconds = ok ? parsed : defaultRetryAfterSeconds;
    return std::clamp(seconds, defaultRetryAfterSeconds, maxRetryAfterSeconds);
}

std::shared_ptr<HttpClient> TenantHttpClient::make(const AuthState &state, const QString &deviceId,
                                                   const QString &baseDomain, AuthNotifier &auth, Timing timing,
                                                   QNetworkAccessManager *network)
{
    // Calling an empty std::function throws, so an unset wait gets the real timer before the
    // handler can use it.
    if (!timing.wait)
        timing.wait = sleepFor;
    auto handlerState = std::make_shared<TenantClientState>();
    handlerState->auth = state;
    const QString domain = state.tenantDomain && !state.tenantDomain->isEmpty() ? *state.tenantDomain : baseDomain;
    // Kept in the state so that the renewal goes to the same base address as the client's own
    // requests.
    handlerState->baseUrl = Endpoints::tenantBase(domain);
    handlerState->notifier = &auth;
    handlerState->timing = timing;
    handlerState->network = network;

    HttpClientOptions options;
    options.baseUrl = handlerState->baseUrl;
    options.connectTimeout = timing.connectTimeout;
    options.receiveTimeout = timing.receiveTimeout;
    options.deadline = timing.requestDeadline;
    options.headers = jsonHeaders();
    options.headers.append(QPair<QByteArray, QByteArray>("X-Platform", "mobile"));
    options.headers.append(QPair<QByteArray, QByteArray>("X-App-Version", "1.0.0"));
    options.headers.append(QPair<QByteArray, QByteArray>("X-Client-Version", "1.0.0"));
    options.headers.append(QPair<QByteArray, QByteArray>("X-Device-Id", deviceId.toUtf8()));
    options.credentialHeaders = bearer(state.token);
    options.network = network;
    auto client = std::make_shared<HttpClient>(std::move(options));
    // The handler receives the failed client as an argument. Capturing the client here would make
    // it own itself through its handler, and it would not be freed.
    client->setErrorHandler([handlerState](std::shared_ptr<HttpClient> failed, HttpError error) {
        return handleTenantError(handlerState, std::move(failed), std::move(error));
    });
    return client;
}

namespace {

// The common part of both central clients, without credentials; one limit serves for connecting
// and for receiving.
HttpClientOptions centralOptions(const QString &baseDomain, const TenantHttpClient::Timing &timing,
                                 QNetworkAccessManager *network)
{
    HttpClientOptions options;
    options.baseUrl = Endpoints::centralBase(baseDomain);
    options.connectTimeout = timing.centralTimeout;
    options.receiveTimeout = timing.centralTimeout;
    options.deadline = timing.requestDeadline;
    options.headers = TenantHttpClient::jsonHeaders();
    options.network = network;
    return options;
}

} // namespace

// Neither central client is given an error handler here, so the 401 and 429 recovery above does
// not apply to them.
std::shared_ptr<HttpClient> TenantHttpClient::makeCentral(const QString &baseDomain, const Timing &timing,
                                                          QNetworkAccessManager *network)
{
    return std::make_shared<HttpClient>(centralOptions(baseDomain, timing, network));
}

std::shared_ptr<HttpClient> TenantHttpClient::makeAuthenticatedCentral(const AuthState &state,
                                                                       const QString &baseDomain, const Timing &timing,
                                                                       QNetworkAccessManager *network)
{
    HttpClientOptions options = centralOptions(baseDomain, timing, network);
    options.credentialHeaders = bearer(state.token);
    // The central address is built from the base domain alone, so the tenant is named in a header.
    if (state.tenantDomain && !state.tenantDomain->isEmpty())
        options.credentialHeaders.append(
            QPair<QByteArray, QByteArray>("X-Tenant-Domain", state.tenantDomain->toUtf8()));
    return std::make_shared<HttpClient>(std::move(options));
}
