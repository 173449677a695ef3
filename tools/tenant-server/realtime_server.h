#pragma once

#include "change_log.h"
#include "server_reply.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

class QWebSocket;
struct ServerTenant;

// The real-time channel of the loopback server: web sockets speaking the Pusher Channels
// protocol (version 7) on "/app/<key>", the private channel "private-tenant.<subdomain>" of
// each tenant, and the authorisation of a subscription that "/broadcasting/auth" signs.
// Tests send events, drop sockets and refuse authorisations through it.
class RealtimeServer : public QObject
{
    Q_OBJECT

public:
    using json = nlohmann::ordered_json;

    // The application key the feature reply names and the URL carries.
    static constexpr const char *appKey = "veltano-local";
    // What the protocol answers a subscription whose signature does not hold.
    static constexpr int unauthorisedCode = 4009;
    // What it answers a socket that names another application.
    static constexpr int unknownAppCode = 4001;

    explicit RealtimeServer(QObject *parent = nullptr);
    ~RealtimeServer() override;

    // Takes a socket the HTTP server upgraded and greets it.
    void accept(std::unique_ptr<QWebSocket> socket);
    // "/broadcasting/auth" for a signed-in user of the tenant: {"socket_id", "channel_name"}.
    ServerReply authorise(const ServerTenant &tenant, const json &body);

    // Sends an event on the tenant's channel to every socket subscribed to it; data goes out
    // as a JSON text, the way the protocol carries it.
    void broadcast(const QString &subdomain, const QString &event, const json &data);
    // "entity.changed" for one change of the log.
    void broadcastChange(const QString &subdomain, const ServerChange &change);
    // Sends one frame as it stands to every open socket (malformed frames, foreign channels).
    void sendRaw(const QByteArray &frame);
    // Closes every socket, as a server going away would.
    void dropConnections();
    // While set, authorisations are answered 403 and sockets are closed at once on arrival.
    void setRefuseAuthorisation(bool refuse);
    void setRefuseConnections(bool refuse);

    int openConnections() const;
    int subscribers(const QString &subdomain) const;
    // Sockets ever handed to accept() (refused ones included), pings received, subscriptions
    // refused for a bad signature.
    int connectionsAccepted() const;
    int pingsReceived() const;
    int subscriptionsRefused() const;

signals:
    void connectionAccepted();
    void subscribed(const QString &channel);
    void pinged();

private:
    struct Client
    {
        std::unique_ptr<QWebSocket> socket;
        QString socketId;
        QSet<QString> channels;
    };

    void onFrame(QWebSocket *socket, const QString &text);
    void subscribe(Client &client, const json &data);
    void send(QWebSocket *socket, const json &frame);
    void forget(QWebSocket *socket);
    // appKey + ":" + hex(HMAC-SHA256(secret, socket id + ":" + channel)).
    QByteArray signature(const QString &socketId, const QString &channel) const;

    // Made at random for each server, so no signature outlives it or works on another.
    QByteArray m_secret;
    std::map<QWebSocket *, Client> m_clients;
    bool m_refuseAuthorisation = false;
    bool m_refuseConnections = false;
    int m_accepted = 0;
    int m_pings = 0;
    int m_refusedSubscriptions = 0;
};
