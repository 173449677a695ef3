#include "realtime_server.h"

#include "tenant_state.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>

#include <vector>

namespace {

using json = nlohmann::ordered_json;

const QString channelPrefix = QStringLiteral("private-tenant.");

using ServerApi::stringMember;

QString channelOf(const QString &subdomain)
{
    return channelPrefix + subdomain;
}

// A comparison whose time does not tell how much of a forged signature was right.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// A frame as JSON; discarded when it is not JSON or nests deeper than the server takes. The
// parse itself does not recurse, and nothing deeper than the limit is ever built, so copying
// or printing what it gives cannot overflow the stack.
json parsedFrame(const std::string &text)
{
    bool tooDeep = false;
    const json::parser_callback_t limit = [&tooDeep](int depth, json::parse_event_t, json &) {
        if (depth > RealtimeServer::maxFrameDepth)
            tooDeep = true;
        return !tooDeep;
    };
    json value = json::parse(text, limit, false);
    return tooDeep ? json(json::value_t::discarded) : value;
}

} // namespace

RealtimeServer::RealtimeServer(QObject *parent) : QObject(parent)
{
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(secret.begin(), secret.end());
    m_secret = secret;
}

RealtimeServer::~RealtimeServer()
{
    // The sockets go with the server; none of their last signals may reach it half destroyed.
    for (auto &[raw, client] : m_clients)
        raw->disconnect(this);
}

void RealtimeServer::accept(std::unique_ptr<QWebSocket> socket)
{
    ++m_accepted;
    emit connectionAccepted();
    if (m_refuseConnections) {
        socket->abort();
        // Still inside the HTTP server's signal: the socket goes when the event loop comes back.
        socket.release()->deleteLater();
        return;
    }
    if (socket->requestUrl().path() != u"/app/"_qs + QString::fromLatin1(appKey)) {
        // Kept until its close frame is out, and never past the server.
        QWebSocket *closing = socket.release();
        closing->setParent(this);
        connect(closing, &QWebSocket::disconnected, closing, &QObject::deleteLater);
        send(closing, json{{"event", "pusher:error"},
                           {"data", {{"message", "Application does not exist"}, {"code", unknownAppCode}}}});
        closing->close(QWebSocketProtocol::CloseCodePolicyViolated);
        return;
    }

    QWebSocket *raw = socket.get();
    raw->setMaxAllowedIncomingFrameSize(quint64(maxFrameBytes));
    raw->setMaxAllowedIncomingMessageSize(quint64(maxFrameBytes));
    Client client;
    client.socket = std::move(socket);
    client.activity = new QTimer(raw);
    client.activity->setSingleShot(true);
    client.activity->setInterval(m_timing.activityTimeout);
    connect(client.activity, &QTimer::timeout, this, [this, raw] {
        const auto found = m_clients.find(raw);
        if (found != m_clients.end())
            ping(found->second);
    });
    client.pongWait = new QTimer(raw);
    client.pongWait->setSingleShot(true);
    client.pongWait->setInterval(m_timing.pongTimeout);
    connect(client.pongWait, &QTimer::timeout, this, [this, raw] { onPongMissed(raw); });
    client.activity->start();
    auto *rng = QRandomGenerator::global();
    client.socketId =
        QString::number(rng->bounded(1, 1000000000)) + u'.' + QString::number(rng->bounded(1, 1000000000));
    const QString socketId = client.socketId;
    m_clients.emplace(raw, std::move(client));

    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString &frame) { onFrame(raw, frame); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { forget(raw); });

    const auto activitySeconds = std::chrono::ceil<std::chrono::seconds>(m_timing.activityTimeout).count();
    const json established = {{"socket_id", socketId.toStdString()}, {"activity_timeout", activitySeconds}};
    send(raw, json{{"event", "pusher:connection_established"}, {"data", established.dump()}});
}

ServerReply RealtimeServer::authorise(const ServerTenant &tenant, const json &body)
{
    if (m_refuseAuthorisation)
        return {403, json{{"message", "This action is unauthorized."}}};
    // Anchored to the very end: "$" alone would also take an id followed by a newline.
    static const QRegularExpression socketIdPattern(QRegularExpression::anchoredPattern(u"\\d+\\.\\d+"_qs));
    const QString socketId = stringMember(body, "socket_id");
    const QString channel = stringMember(body, "channel_name");
    if (!socketIdPattern.match(socketId).hasMatch() || channel.isEmpty())
        return {422, json{{"message", "The socket id and channel name are required."}}};
    // A user signs only the channel of the tenant the token belongs to.
    if (channel != channelOf(tenant.subdomain))
        return {403, json{{"message", "This action is unauthorized."}}};
    return {200, json{{"auth", signature(socketId, channel).toStdString()}}};
}

QByteArray RealtimeServer::signature(const QString &socketId, const QString &channel) const
{
    const QByteArray mac =
        QMessageAuthenticationCode::hash((socketId + u':' + channel).toUtf8(), m_secret, QCryptographicHash::Sha256);
    return QByteArray(appKey) + ':' + mac.toHex();
}

void RealtimeServer::onFrame(QWebSocket *socket, const QString &frame)
{
    const auto found = m_clients.find(socket);
    if (found == m_clients.end())
        return;
    Client &client = found->second;
    // Any frame is activity, and answers a ping as well as a pong does.
    client.pongWait->stop();
    client.activity->start();
    const json message = parsedFrame(frame.toStdString());
    const QString event = stringMember(message, "event");
    if (event == u"pusher:ping") {
        ++m_pings;
        emit pinged();
        send(socket, json{{"event", "pusher:pong"}, {"data", "{}"}});
        return;
    }
    if (event == u"pusher:pong") {
        ++m_pongs;
        return;
    }
    if (event != u"pusher:subscribe" && event != u"pusher:unsubscribe")
        return;
    json data = message.is_object() ? message.value("data", json()) : json();
    if (data.is_string())
        data = parsedFrame(data.get<std::string>());
    if (event == u"pusher:subscribe")
        subscribe(client, data);
    else
        client.channels.remove(stringMember(data, "channel"));
}

void RealtimeServer::ping(Client &client)
{
    if (m_silent) {
        // Quiet for now; it looks again after another span.
        client.activity->start();
        return;
    }
    send(client.socket.get(), json{{"event", "pusher:ping"}, {"data", "{}"}});
    if (!client.pongWait->isActive())
        client.pongWait->start();
}

void RealtimeServer::onPongMissed(QWebSocket *socket)
{
    if (m_silent || !m_clients.contains(socket))
        return;
    socket->close(static_cast<QWebSocketProtocol::CloseCode>(pongMissedCode),
                  QStringLiteral("Pong reply not received in time"));
}

void RealtimeServer::subscribe(Client &client, const json &data)
{
    const QString channel = stringMember(data, "channel");
    const QByteArray auth = stringMember(data, "auth").toUtf8();
    if (!channel.startsWith(channelPrefix) || channel.size() == channelPrefix.size() ||
        !sameBytes(auth, signature(client.socketId, channel))) {
        ++m_refusedSubscriptions;
        // Refused on that channel alone; the socket and its other channels carry on.
        const json error = {{"type", "AuthError"}, {"error", "Invalid signature"}, {"status", 401}};
        send(client.socket.get(),
             json{{"event", "pusher:subscription_error"}, {"channel", channel.toStdString()}, {"data", error.dump()}});
        return;
    }
    client.channels.insert(channel);
    send(client.socket.get(),
         json{{"event", "pusher_internal:subscription_succeeded"}, {"channel", channel.toStdString()}, {"data", "{}"}});
    emit subscribed(channel);
}

void RealtimeServer::send(QWebSocket *socket, const json &frame)
{
    if (m_silent)
        return;
    socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void RealtimeServer::forget(QWebSocket *socket)
{
    const auto found = m_clients.find(socket);
    if (found == m_clients.end())
        return;
    // Still inside the socket's own signal: it goes when the event loop comes back.
    QWebSocket *raw = found->second.socket.release();
    m_clients.erase(found);
    raw->disconnect(this);
    raw->deleteLater();
}

void RealtimeServer::broadcast(const QString &subdomain, const QString &event, const json &data)
{
    const QString channel = channelOf(subdomain);
    const json frame = {{"event", event.toStdString()}, {"channel", channel.toStdString()}, {"data", data.dump()}};
    for (auto &[raw, client] : m_clients) {
        if (client.channels.contains(channel))
            send(raw, frame);
    }
}

void RealtimeServer::broadcastChange(const QString &subdomain, const ServerChange &change)
{
    broadcast(subdomain, QStringLiteral("entity.changed"),
              json{{"entityType", change.entityType.toStdString()},
                   {"action", change.action.toStdString()},
                   {"entityId", change.entityId},
                   {"sequence", change.sequence}});
}

void RealtimeServer::sendRaw(const QByteArray &frame)
{
    if (m_silent)
        return;
    for (auto &[raw, client] : m_clients)
        raw->sendTextMessage(QString::fromUtf8(frame));
}

void RealtimeServer::dropConnections()
{
    // Aborting a socket may report its end at once, which changes the map.
    std::vector<QWebSocket *> open;
    for (auto &[raw, client] : m_clients)
        open.push_back(raw);
    for (QWebSocket *raw : open) {
        raw->abort();
        forget(raw);
    }
}

void RealtimeServer::setRefuseAuthorisation(bool refuse)
{
    m_refuseAuthorisation = refuse;
}

void RealtimeServer::setRefuseConnections(bool refuse)
{
    m_refuseConnections = refuse;
}

void RealtimeServer::setTiming(Timing timing)
{
    m_timing = timing;
}

void RealtimeServer::setSilent(bool silent)
{
    m_silent = silent;
}

void RealtimeServer::pingConnections()
{
    for (auto &[raw, client] : m_clients)
        ping(client);
}

void RealtimeServer::closeConnections(int code, const QString &reason)
{
    // A close may report its end at once, which changes the map.
    std::vector<QWebSocket *> open;
    for (auto &[raw, client] : m_clients)
        open.push_back(raw);
    for (QWebSocket *raw : open)
        raw->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

int RealtimeServer::openConnections() const
{
    return int(m_clients.size());
}

int RealtimeServer::subscribers(const QString &subdomain) const
{
    const QString channel = channelOf(subdomain);
    int count = 0;
    for (const auto &[raw, client] : m_clients)
        count += client.channels.contains(channel) ? 1 : 0;
    return count;
}

int RealtimeServer::connectionsAccepted() const
{
    return m_accepted;
}

int RealtimeServer::pingsReceived() const
{
    return m_pings;
}

int RealtimeServer::pongsReceived() const
{
    return m_pongs;
}

int RealtimeServer::subscriptionsRefused() const
{
    return m_refusedSubscriptions;
}
