#include "realtime_server.h"

#include "tenant_state.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebSocket>

#include <vector>

namespace {

using json = nlohmann::ordered_json;

const QString channelPrefix = QStringLiteral("private-tenant.");
constexpr int activityTimeoutSeconds = 120;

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
    Client client;
    client.socket = std::move(socket);
    auto *rng = QRandomGenerator::global();
    client.socketId =
        QString::number(rng->bounded(1, 1000000000)) + u'.' + QString::number(rng->bounded(1, 1000000000));
    const QString socketId = client.socketId;
    m_clients.emplace(raw, std::move(client));

    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString &frame) { onFrame(raw, frame); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] { forget(raw); });

    const json established = {{"socket_id", socketId.toStdString()}, {"activity_timeout", activityTimeoutSeconds}};
    send(raw, json{{"event", "pusher:connection_established"}, {"data", established.dump()}});
}

ServerReply RealtimeServer::authorise(const ServerTenant &tenant, const json &body)
{
    if (m_refuseAuthorisation)
        return {403, json{{"message", "This action is unauthorized."}}};
    static const QRegularExpression socketIdPattern(u"^\\d+\\.\\d+$"_qs);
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
    const json message = json::parse(frame.toStdString(), nullptr, false);
    const QString event = stringMember(message, "event");
    if (event == u"pusher:ping") {
        ++m_pings;
        emit pinged();
        send(socket, json{{"event", "pusher:pong"}, {"data", "{}"}});
        return;
    }
    if (event == u"pusher:subscribe") {
        json data = message.value("data", json());
        if (data.is_string())
            data = json::parse(data.get<std::string>(), nullptr, false);
        subscribe(found->second, data);
    }
}

void RealtimeServer::subscribe(Client &client, const json &data)
{
    const QString channel = stringMember(data, "channel");
    const QByteArray auth = stringMember(data, "auth").toUtf8();
    if (!channel.startsWith(channelPrefix) || channel.size() == channelPrefix.size() ||
        !sameBytes(auth, signature(client.socketId, channel))) {
        ++m_refusedSubscriptions;
        send(client.socket.get(), json{{"event", "pusher:error"},
                                       {"data",
                                        {{"message", "Invalid signature for channel " + channel.toStdString()},
                                         {"code", unauthorisedCode}}}});
        return;
    }
    client.channels.insert(channel);
    send(client.socket.get(),
         json{{"event", "pusher_internal:subscription_succeeded"}, {"channel", channel.toStdString()}, {"data", "{}"}});
    emit subscribed(channel);
}

void RealtimeServer::send(QWebSocket *socket, const json &frame)
{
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

int RealtimeServer::subscriptionsRefused() const
{
    return m_refusedSubscriptions;
}
