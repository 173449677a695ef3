#include "core/sync/web_socket_service.h"

#include "core/api/host_names.h"
#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/supplier_balances.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_engine.h"
#include "core/utils/bounded_json.h"
#include "core/utils/json_text.h"

#include <QDebug>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

const QString channelPrefix = QStringLiteral("private-tenant.");

// A member that must be text; anything else counts as absent.
std::optional<QString> stringOf(const json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// An id the server may send as a number or as text; empty text counts as absent.
std::optional<QString> idOf(const json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_string()) {
        const QString id = QString::fromStdString(it->get<std::string>());
        return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    if (it->is_number_integer())
        return QString::number(it->get<qint64>());
    if (it->is_number())
        return QString::fromStdString(it->dump());
    return std::nullopt;
}

qint64 sequenceOf(const json &object, const char *key)
{
    if (!object.is_object())
        return 0;
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// A value as a log line shows it: text without quotes, anything else as JSON.
QString shown(const json &object, const char *key)
{
    return jsonMemberText(object, key).value_or(QStringLiteral("null"));
}

// Outside JSON, refused when it is not JSON or nests past the fixed depth.
json parsedOrThrow(const std::string &text)
{
    std::optional<json> value = parseBoundedJson(text);
    if (!value)
        throw std::runtime_error("not JSON, or nested too deep");
    return std::move(*value);
}

// Event data arrives as a JSON text or as an object; a text is decoded (and may throw).
json decoded(const json &data)
{
    if (data.is_string())
        return parsedOrThrow(data.get<std::string>());
    return data;
}

// What a close code asks of the client: the server's codes tell it whether to try again.
enum class CloseAdvice {
    Default,
    GiveUp,
    WaitThenRetry,
    RetryAtOnce,
};

CloseAdvice adviceOf(std::optional<int> code)
{
    if (!code)
        return CloseAdvice::Default;
    if (*code >= 4000 && *code <= 4099)
        return CloseAdvice::GiveUp;
    if (*code >= 4100 && *code <= 4199)
        return CloseAdvice::WaitThenRetry;
    if (*code >= 4200 && *code <= 4299)
        return CloseAdvice::RetryAtOnce;
    return CloseAdvice::Default;
}

void trace(AppScope &scope, const char *event, json extra)
{
    SyncTraceEvent e;
    e.event = QString::fromLatin1(event);
    e.extra = std::move(extra);
    scope.syncTrace().log(std::move(e));
}

} // namespace

WebSocketService::WebSocketService(AppScope &scope, Timing timing, QObject *parent)
    : QObject(parent), m_scope(scope), m_timing(timing), m_pingTimer(new QTimer(this)),
      m_reconnectTimer(new QTimer(this)), m_resubscribeTimer(new QTimer(this)), m_pongTimer(new QTimer(this)),
      m_openingTimer(new QTimer(this))
{
    m_pingTimer->setInterval(m_timing.ping);
    QObject::connect(m_pingTimer, &QTimer::timeout, this, &WebSocketService::sendPing);
    m_reconnectTimer->setSingleShot(true);
    // A coarse timer may fire early; the growing delays are what keeps an unreachable server
    // from being hammered.
    m_reconnectTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_reconnectTimer, &QTimer::timeout, this, [this] {
        // The feature cache may have been dropped meanwhile (another tenant was asked about):
        // without its key there is nothing to open until the next connect().
        if (m_domain && m_appKey && m_host)
            openConnection();
    });
    m_resubscribeTimer->setSingleShot(true);
    m_resubscribeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_resubscribeTimer, &QTimer::timeout, this, &WebSocketService::subscribe);
    m_pongTimer->setSingleShot(true);
    QObject::connect(m_pongTimer, &QTimer::timeout, this, &WebSocketService::onPongMissed);
    m_openingTimer->setSingleShot(true);
    QObject::connect(m_openingTimer, &QTimer::timeout, this, &WebSocketService::onOpeningTimedOut);
}

WebSocketService::~WebSocketService()
{
    // The socket is deleted with the other children; its last reports must not reach us.
    if (m_socket)
        m_socket->disconnect(this);
}

QCoro::Task<bool> WebSocketService::checkFeatureFlag(QString tenantDomain)
{
    if (m_featureDomain && !tenantDomain.isEmpty() && *m_featureDomain != tenantDomain) {
        qInfo().noquote() << u"WebSocket: tenant changed (%1 → %2), invalidating feature cache"_qs.arg(*m_featureDomain,
                                                                                                       tenantDomain);
        resetFeatureCache();
    }
    if (m_featureDomain)
        co_return m_enabled;

    QPointer<WebSocketService> self(this);
    std::optional<json> body;
    std::optional<QString> failure;
    try {
        std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
        auto request = client->get(QStringLiteral("/tenant/features"));
        const HttpResponse reply = co_await request;
        body = reply.json();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return false;
    if (failure) {
        qWarning().noquote() << u"WebSocket: feature check failed: "_qs + *failure;
        co_return m_enabled;
    }
    if (body && body->is_object()) {
        const auto enabled = body->find("websocket_enabled");
        m_enabled = enabled != body->end() && enabled->is_boolean() && enabled->get<bool>();
        m_appKey = idOf(*body, "reverb_key");
        m_host = idOf(*body, "reverb_host");
    }
    m_featureDomain = tenantDomain;
    qInfo().noquote() << u"WebSocket: feature=%1, host=%2, tenant=%3"_qs.arg(m_enabled ? u"true"_qs : u"false"_qs,
                                                                             m_host.value_or(u"null"_qs), tenantDomain);
    co_return m_enabled;
}

void WebSocketService::resetFeatureCache()
{
    m_enabled = false;
    m_appKey.reset();
    m_host.reset();
    m_featureDomain.reset();
}

void WebSocketService::connect(const QString &tenantDomain, const QString &tenantName)
{
    // An open channel whose subscription gave up gets a fresh set of tries from a new cycle.
    if (m_connected && !m_subscribed && !m_resubscribeTimer->isActive() &&
        m_reconnectAttempts >= maxReconnectAttempts) {
        m_reconnectAttempts = 0;
        subscribe();
        return;
    }
    if (m_connected || !m_appKey || !m_host)
        return;
    m_domain = tenantDomain;
    m_channel = channelPrefix + tenantName;
    m_reconnectAttempts = 0;
    // A new start: a failure of this connection is its own, however soon it follows the last.
    m_lastDisconnect.invalidate();
    m_reconnectTimer->stop();
    openConnection();
}

void WebSocketService::close()
{
    ++m_session;
    m_reconnectTimer->stop();
    m_pingTimer->stop();
    const bool hadChannel = m_socket != nullptr || m_domain.has_value();
    dropSocket();
    m_connected = false;
    m_subscribed = false;
    // Closed for good: the engine decides about its poll from here on.
    m_pollRested = false;
    m_domain.reset();
    m_channel.clear();
    m_reconnectAttempts = 0;
    m_lastDisconnect.invalidate();
    // The sequence counts the events of the tenant that is gone.
    m_lastSequence = 0;
    if (hadChannel)
        qInfo().noquote() << "WebSocket: closed";
}

bool WebSocketService::isConnected() const
{
    return m_connected;
}

bool WebSocketService::isSubscribed() const
{
    return m_subscribed;
}

qint64 WebSocketService::lastEventSequence() const
{
    return m_lastSequence;
}

int WebSocketService::reconnectAttempts() const
{
    return m_reconnectAttempts;
}

QString WebSocketService::channelName() const
{
    return m_channel;
}

void WebSocketService::openConnection()
{
    dropSocket();
    const QString domain = *m_domain;
    // The key comes from the server; it may only ever be one segment of the path.
    const QString key = QString::fromLatin1(QUrl::toPercentEncoding(*m_appKey));
    const QString scheme = HostNames::isLoopback(domain) ? u"ws"_qs : u"wss"_qs;
    const QString address =
        scheme + u"://"_qs + domain + u"/app/"_qs + key + u"?protocol=7&client=veltano&version=1.0"_qs;
    qInfo().noquote() << u"WebSocket: connecting to "_qs + address;

    QUrl target(address, QUrl::StrictMode);
    if (!target.isValid() || target.host().isEmpty() || !target.userInfo().isEmpty() ||
        target.path(QUrl::FullyEncoded) != u"/app/"_qs + key) {
        qWarning().noquote() << u"WebSocket: connect failed: not a usable address: "_qs + address;
        onDisconnected();
        return;
    }
    if (const QString refusal = HttpClient::hostRefusal(target.host()); !refusal.isEmpty()) {
        qWarning().noquote() << u"WebSocket: connect refused: "_qs + refusal;
        onDisconnected();
        return;
    }
    // Names under "localhost" are loopback by definition and this machine's resolver need not
    // know them. QWebSocket writes its own Host line, and a second one would make a request
    // HTTP forbids, so the handshake names 127.0.0.1.
    if (target.host().toLower().endsWith(u".localhost"_qs))
        target.setHost(QStringLiteral("127.0.0.1"));

    ++m_connection;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket = socket;
    socket->setMaxAllowedIncomingFrameSize(quint64(maxFrameBytes));
    socket->setMaxAllowedIncomingMessageSize(quint64(maxMessageBytes));
    // The upgrade request goes out once the connection stands, so its bytes leaving mark the end
    // of connecting; the socket's own "connected" comes only after the upgrade.
    QObject::connect(socket, &QWebSocket::bytesWritten, this, [this, socket] {
        if (socket == m_socket && m_opening == Opening::Connecting)
            enterOpening(Opening::Handshaking);
    });
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] {
        if (socket == m_socket)
            enterOpening(Opening::AwaitingGreeting);
    });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &frame) {
        if (socket == m_socket)
            onMessage(frame);
    });
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError) {
                         onSocketGone(socket, u"WebSocket: error: "_qs + socket->errorString());
                     });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        onSocketGone(socket, QStringLiteral("WebSocket: connection closed"), int(socket->closeCode()));
    });
    enterOpening(Opening::Connecting);
    socket->open(QNetworkRequest(target));
}

void WebSocketService::enterOpening(Opening step)
{
    m_opening = step;
    switch (step) {
    case Opening::None:
        m_openingTimer->stop();
        return;
    case Opening::Connecting:
        m_openingTimer->start(m_timing.connectTimeout);
        return;
    case Opening::Handshaking:
        m_openingTimer->start(m_timing.handshakeTimeout);
        return;
    case Opening::AwaitingGreeting:
        m_openingTimer->start(m_timing.greetingTimeout);
        return;
    }
}

void WebSocketService::onOpeningTimedOut()
{
    if (!m_socket || m_opening == Opening::None)
        return;
    const char *step = m_opening == Opening::Connecting    ? "connect"
                       : m_opening == Opening::Handshaking ? "handshake"
                                                           : "greeting";
    qWarning().noquote() << u"WebSocket: %1 timed out"_qs.arg(QString::fromLatin1(step));
    dropSocket();
    onDisconnected();
}

void WebSocketService::dropSocket()
{
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    // What watched this socket goes with it.
    enterOpening(Opening::None);
    m_pongTimer->stop();
    m_resubscribeTimer->stop();
    m_socketId.clear();
    socket->disconnect(this);
    // Possibly still inside one of its own signals: it goes when the event loop comes back.
    socket->abort();
    socket->deleteLater();
}

void WebSocketService::onSocketGone(QWebSocket *socket, const QString &why, std::optional<int> closeCode)
{
    // One socket reports its end once: an error is followed by the end of the same socket.
    if (socket != m_socket)
        return;
    qInfo().noquote() << why;
    dropSocket();
    onDisconnected(closeCode);
}

void WebSocketService::onDisconnected(std::optional<int> closeCode)
{
    // A report soon after the last one is the same trouble, as long as something is still due
    // from that one; dropping it otherwise would leave the channel with nothing to come back.
    if (m_lastDisconnect.isValid() && m_lastDisconnect.elapsed() < m_timing.disconnectDebounce.count() &&
        (m_reconnectTimer->isActive() || m_socket))
        return;
    m_lastDisconnect.start();
    const bool wasConnected = m_connected;
    m_connected = false;
    m_subscribed = false;
    m_pingTimer->stop();
    trace(m_scope, "ws.disconnect", json{{"was_connected", wasConnected}});

    if (m_pollRested) {
        qInfo().noquote() << "WebSocket: disconnected — resuming polling";
        resumePoll();
    }
    const CloseAdvice advice = adviceOf(closeCode);
    if (advice == CloseAdvice::GiveUp) {
        qInfo().noquote() << u"WebSocket: the server closed the channel for good (code %1) — staying on polling"_qs.arg(
            *closeCode);
        return;
    }
    if (m_reconnectAttempts >= maxReconnectAttempts) {
        qInfo().noquote() << "WebSocket: max reconnect attempts reached — staying on polling";
        return;
    }
    ++m_reconnectAttempts;
    // "At once" is taken once in a while only: a server that asks for it on every socket
    // gets the growing delays like any other.
    const bool atOnce =
        advice == CloseAdvice::RetryAtOnce &&
        (!m_lastReconnectAtOnce.isValid() || m_lastReconnectAtOnce.elapsed() >= m_timing.disconnectDebounce.count());
    if (atOnce)
        m_lastReconnectAtOnce.start();
    const std::chrono::milliseconds delay = atOnce ? std::chrono::milliseconds(0) : reconnectDelay(m_reconnectAttempts);
    qInfo().noquote() << u"WebSocket: reconnecting in %1s (attempt %2)"_qs.arg(delay / m_timing.reconnectUnit)
                             .arg(m_reconnectAttempts);
    m_reconnectTimer->start(delay);
}

std::chrono::milliseconds WebSocketService::reconnectDelay(int attempt) const
{
    return ::reconnectDelay(m_timing.reconnectUnit, m_timing.maxReconnectUnits, attempt);
}

void WebSocketService::onMessage(const QString &frame)
{
    // Any frame shows the socket is alive.
    m_pongTimer->stop();
    try {
        const json message = parsedOrThrow(frame.toStdString());
        const QString event = stringOf(message, "event").value_or(QString());
        trace(m_scope, "ws.message", json{{"pusher_event", event.toStdString()}});
        const json data = message.is_object() ? message.value("data", json()) : json();

        if (event == u"pusher:connection_established")
            onConnectionEstablished(data);
        else if (event == u"pusher:ping")
            send(json{{"event", "pusher:pong"}, {"data", json::object()}});
        else if (event == u"pusher:error")
            qWarning().noquote() << u"WebSocket: server error: "_qs + QString::fromStdString(data.dump());
        else if (event == u"pusher_internal:subscription_succeeded")
            onSubscriptionSucceeded(message);
        else if (event == u"pusher:subscription_error") {
            if (!m_channel.isEmpty() && stringOf(message, "channel") == m_channel)
                onSubscriptionFailed(u"WebSocket: subscription refused: "_qs + QString::fromStdString(data.dump()));
        } else if (!onOurChannel(message))
            // Another channel's news, or news before our subscription held: not ours to act on.
            return;
        else if (event == u"entity.changed")
            handleEntityChanged(data);
        else if (event == u"entities.refreshed")
            handleEntitiesRefreshed(data);
        else if (event == u"contact.balance_changed")
            handleContactBalanceChanged(data);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"WebSocket: parse error: "_qs + QString::fromUtf8(e.what());
    }
}

void WebSocketService::onConnectionEstablished(const json &data)
{
    // One socket is greeted once; a server repeating it would have us subscribe mid-session.
    if (m_connected) {
        qWarning().noquote() << "WebSocket: a second greeting on one socket — ignored";
        return;
    }
    // Read first: a greeting that cannot be read leaves the service as it was.
    const json details = data.is_null() ? json::object() : decoded(data);
    m_connected = true;
    enterOpening(Opening::None);

    // The attempts are counted on until a subscription holds: a server that greets and drops
    // must not earn a fresh set of reconnects with every greeting.
    const QString socketId = stringOf(details, "socket_id").value_or(QString());
    m_socketId = socketId;
    qInfo().noquote() << u"WebSocket: connected ✅ (socket=%1)"_qs.arg(socketId);
    trace(m_scope, "ws.connect", json{{"socket_id", socketId.toStdString()}});

    m_pingTimer->start();
    subscribe();
    catchUpMissedEvents(m_session);
}

void WebSocketService::onSubscriptionSucceeded(const json &frame)
{
    const std::optional<QString> channel = stringOf(frame, "channel");
    if (m_channel.isEmpty() || channel != m_channel || !m_connected)
        return;
    qInfo().noquote() << u"WebSocket: subscribed to %1 ✅"_qs.arg(*channel);
    m_subscribed = true;
    // Tries were spent only when the channel had gone: the server is back.
    const bool cameBack = m_reconnectAttempts > 0;
    m_reconnectAttempts = 0;
    m_lastDisconnect.invalidate();
    m_resubscribeTimer->stop();
    // Only now do events stand in for the poll.
    restPoll();
    // The server is reachable again: what was queued while the channel was down goes now, not
    // at the next trigger.
    if (cameBack)
        m_scope.syncEngine().requestPush();
}

void WebSocketService::onSubscriptionFailed(const QString &why)
{
    qWarning().noquote() << why;
    m_subscribed = false;
    if (m_pollRested) {
        qInfo().noquote() << "WebSocket: not subscribed — resuming polling";
        resumePoll();
    }
    if (m_reconnectAttempts >= maxReconnectAttempts) {
        qInfo().noquote() << "WebSocket: max subscription attempts reached — staying on polling";
        return;
    }
    ++m_reconnectAttempts;
    const std::chrono::milliseconds delay = reconnectDelay(m_reconnectAttempts);
    qInfo().noquote() << u"WebSocket: subscribing again in %1s (attempt %2)"_qs.arg(delay / m_timing.reconnectUnit)
                             .arg(m_reconnectAttempts);
    m_resubscribeTimer->start(delay);
}

void WebSocketService::onPongMissed()
{
    if (!m_socket)
        return;
    qWarning().noquote() << "WebSocket: no frame since the last ping — dropping the socket";
    dropSocket();
    onDisconnected();
}

void WebSocketService::restPoll()
{
    if (m_pollRested)
        return;
    m_pollRested = true;
    m_scope.syncEngine().stopPeriodicSync();
}

void WebSocketService::resumePoll()
{
    if (!m_pollRested)
        return;
    m_pollRested = false;
    m_scope.syncEngine().startPeriodicSync();
}

bool WebSocketService::onOurChannel(const json &frame) const
{
    return m_subscribed && stringOf(frame, "channel") == m_channel;
}

void WebSocketService::sendPing()
{
    if (!m_socket || !m_connected)
        return;
    send(json{{"event", "pusher:ping"}, {"data", json::object()}});
    // Started by the first unanswered ping, not moved by later ones.
    if (!m_pongTimer->isActive())
        m_pongTimer->start(m_timing.pongTimeout);
}

void WebSocketService::send(const json &frame)
{
    if (m_socket)
        m_socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void WebSocketService::subscribe()
{
    if (m_socket && m_connected)
        requestSubscription(m_socketId, m_connection);
}

QCoro::Task<void> WebSocketService::requestSubscription(QString socketId, quint64 connection)
{
    if (m_channel.isEmpty())
        co_return;
    QPointer<WebSocketService> self(this);
    const QString channel = m_channel;
    std::optional<QString> auth;
    std::optional<QString> failure;
    try {
        std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
        auto request =
            client->post(QStringLiteral("/broadcasting/auth"),
                         json{{"socket_id", socketId.toStdString()}, {"channel_name", channel.toStdString()}});
        const HttpResponse reply = co_await request;
        const std::optional<json> body = reply.json();
        if (body)
            auth = stringOf(*body, "auth");
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The socket the signature was asked for is gone: a new one asks for its own.
    if (!self || connection != m_connection || !m_socket)
        co_return;
    if (failure) {
        onSubscriptionFailed(u"WebSocket: auth failed: "_qs + *failure);
        co_return;
    }
    send(json{{"event", "pusher:subscribe"},
              {"data", {{"auth", auth.value_or(QString()).toStdString()}, {"channel", channel.toStdString()}}}});
    qInfo().noquote() << u"WebSocket: subscribing to "_qs + channel;
}

QCoro::Task<void> WebSocketService::catchUpMissedEvents(quint64 session)
{
    if (m_lastSequence == 0)
        co_return;
    const qint64 askedFrom = m_lastSequence;
    QPointer<WebSocketService> self(this);
    try {
        std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
        auto request = client->get(u"/sync/events-since/"_qs + QString::number(askedFrom));
        const HttpResponse reply = co_await request;
        if (!self || session != m_session)
            co_return;
        const std::optional<json> body = reply.json();
        if (!body || !body->is_object())
            co_return;
        const auto events = body->find("events");
        if (events == body->end() || !events->is_array() || events->empty())
            co_return;
        qInfo().noquote() << u"WebSocket: catch-up %1 missed events"_qs.arg(events->size());
        QStringList entities;
        for (const json &event : *events) {
            takeSequence(sequenceOf(event, "sequence"), askedFrom);
            const std::optional<QString> entity = stringOf(event, "entity_type");
            if (entity && !entity->isEmpty() && !entities.contains(*entity))
                entities.append(*entity);
        }
        for (const QString &entity : entities) {
            if (!self || session != m_session)
                co_return;
            auto pull = m_scope.syncEngine().syncEntityByName(entity);
            co_await pull;
        }
    } catch (const std::exception &e) {
        if (self)
            qWarning().noquote() << u"WebSocket: catch-up failed: "_qs + QString::fromUtf8(e.what());
    }
}

void WebSocketService::takeSequence(qint64 sequence, qint64 seenUpTo)
{
    if (sequence <= seenUpTo || sequence > maxEventSequence)
        return;
    if (seenUpTo > 0 && sequence - seenUpTo > maxSequenceStep) {
        qWarning().noquote() << u"WebSocket: sequence %1 is no step from %2 — ignored"_qs.arg(sequence).arg(seenUpTo);
        return;
    }
    m_lastSequence = std::max(m_lastSequence, sequence);
}

void WebSocketService::handleEntityChanged(const json &data)
{
    try {
        const json change = decoded(data);
        const std::optional<QString> type = stringOf(change, "entityType");
        const QString action = stringOf(change, "action").value_or(QString());
        const std::optional<QString> id = idOf(change, "entityId");
        const qint64 sequence = sequenceOf(change, "sequence");
        takeSequence(sequence, m_lastSequence);
        if (!type || type->isEmpty())
            return;
        if (action == u"deleted" && id) {
            qInfo().noquote() << u"WebSocket: immediate delete %1/%2 (seq=%3)"_qs.arg(*type, *id).arg(sequence);
            startLocalDelete(*type, *id);
            return;
        }
        // Spread out, so a burst of announcements does not send every device at once.
        const int jitter = int(std::max<qint64>(m_timing.pullJitter.count(), 0));
        const std::chrono::milliseconds wait =
            m_timing.pickPullDelay
                ? m_timing.pickPullDelay()
                : std::chrono::milliseconds(jitter > 0 ? QRandomGenerator::global()->bounded(jitter) : 0);
        QTimer::singleShot(wait, this, [this, session = m_session, entity = *type, sequence] {
            if (session != m_session)
                return;
            qInfo().noquote() << u"WebSocket: sync %1 (seq=%2)"_qs.arg(entity).arg(sequence);
            startEntityPull(entity);
        });
    } catch (const std::exception &e) {
        qWarning().noquote() << u"WebSocket: entity event parse error: "_qs + QString::fromUtf8(e.what());
    }
}

void WebSocketService::handleEntitiesRefreshed(const json &data)
{
    try {
        const std::optional<QString> type = stringOf(decoded(data), "entityType");
        if (!type || type->isEmpty())
            return;
        qInfo().noquote() << u"WebSocket: bulk refresh "_qs + *type;
        startEntityPull(*type);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"WebSocket.entitiesRefreshed: decode/dispatch failed: "_qs +
                                    QString::fromUtf8(e.what());
    }
}

void WebSocketService::handleContactBalanceChanged(const json &data)
{
    json change;
    try {
        change = decoded(data);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"WebSocket: contact.balance_changed parse error: "_qs + QString::fromUtf8(e.what());
        return;
    }
    const std::optional<QString> contactId = idOf(change, "contact_id");
    if (!contactId)
        return;
    qInfo().noquote() << u"WebSocket: contact.balance_changed for %1 (ap=%2, reason=%3)"_qs.arg(
        *contactId, shown(change, "ap_balance"), shown(change, "reason"));
    try {
        m_scope.supplierBalances().invalidate(*contactId);
    } catch (const std::exception &e) {
        qWarning().noquote() << u"WebSocket: balance refresh failed: "_qs + QString::fromUtf8(e.what());
    }
    try {
        m_scope.syncEngine().requestFullSync();
    } catch (const std::exception &) {
        // The cycle's own guards and its log speak for it.
    }
}

void WebSocketService::startEntityPull(const QString &entity)
{
    [](QPointer<WebSocketService> self, QString entity) -> QCoro::Task<void> {
        if (!self)
            co_return;
        try {
            auto pull = self->m_scope.syncEngine().syncEntityByName(entity);
            co_await pull;
        } catch (const std::exception &e) {
            qWarning().noquote() << u"WebSocket: entity sync failed for %1: %2"_qs.arg(entity,
                                                                                       QString::fromUtf8(e.what()));
        }
    }(QPointer<WebSocketService>(this), entity);
}

void WebSocketService::startLocalDelete(const QString &entityType, const QString &serverId)
{
    [](QPointer<WebSocketService> self, QString entityType, QString serverId) -> QCoro::Task<void> {
        if (!self)
            co_return;
        // Held while it works: a change of the sign-in state makes the scope a new one.
        std::shared_ptr<DataSyncService> pull = self->m_scope.dataSyncService();
        try {
            auto removal = pull->deleteLocalByServerId(entityType, serverId);
            co_await removal;
        } catch (const std::exception &e) {
            qWarning().noquote() << u"WebSocket: real-time delete failed: "_qs + QString::fromUtf8(e.what());
        }
    }(QPointer<WebSocketService>(this), entityType, serverId);
}
