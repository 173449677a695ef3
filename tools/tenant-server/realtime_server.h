#pragma once

#include "change_log.h"
#include "server_reply.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>

class QTimer;
class QWebSocket;
struct ServerTenant;

// The real-time channel of the loopback server: web sockets speaking the Pusher Channels
// protocol (version 7) on "/app/<key>", the private channel "private-tenant.<subdomain>" of
// each tenant, and the authorisation of a subscription that "/broadcasting/auth" signs.
// Like the real service it pings a socket that has been quiet for the activity time-out and
// closes one that does not answer. Tests send events, drop sockets, refuse authorisations,
// silence the server and close sockets with a chosen code through it.
class RealtimeServer : public QObject
{
    Q_OBJECT

public:
    using json = nlohmann::ordered_json;

    // The application key the feature reply names and the URL carries.
    static constexpr const char *appKey = "veltano-local";
    // What it answers a socket that names another application.
    static constexpr int unknownAppCode = 4001;
    // The close code for a socket that did not answer a ping.
    static constexpr int pongMissedCode = 4201;
    // Frames past these are refused: the server is a test tool, but a test must be able to
    // throw anything at it without taking it down.
    static constexpr int maxFrameDepth = 256;
    static constexpr qint64 maxFrameBytes = 4 << 20;

    struct Timing
    {
        // Quiet time after which the server pings a socket; the greeting names it in seconds.
        std::chrono::milliseconds activityTimeout{120000};
        // How long a pinged socket has to answer before it is closed.
        std::chrono::milliseconds pongTimeout{30000};
    };

    explicit RealtimeServer(QObject *parent = nullptr);
    ~RealtimeServer() override;

    // For sockets accepted from now on.
    void setTiming(Timing timing);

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
    // While set, the server sends nothing at all (no greeting, pong, ping or event) and closes
    // no socket for its silence: a channel that went quiet without closing.
    void setSilent(bool silent);
    // Pings every open socket now, closing those that do not answer in time.
    void pingConnections();
    // Closes every open socket with that close code, as the service does to refuse or to ask
    // for a reconnect.
    void closeConnections(int code, const QString &reason = QString());

    int openConnections() const;
    int subscribers(const QString &subdomain) const;
    // Sockets ever handed to accept() (refused ones included), pings received, subscriptions
    // refused for a bad signature.
    int connectionsAccepted() const;
    int pingsReceived() const;
    int pongsReceived() const;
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
        // Children of the socket: they go with it.
        QTimer *activity = nullptr;
        QTimer *pongWait = nullptr;
    };

    void onFrame(QWebSocket *socket, const QString &text);
    void subscribe(Client &client, const json &data);
    void ping(Client &client);
    void onPongMissed(QWebSocket *socket);
    void send(QWebSocket *socket, const json &frame);
    void forget(QWebSocket *socket);
    // appKey + ":" + hex(HMAC-SHA256(secret, socket id + ":" + channel)).
    QByteArray signature(const QString &socketId, const QString &channel) const;

    // Made at random for each server, so no signature outlives it or works on another.
    QByteArray m_secret;
    std::map<QWebSocket *, Client> m_clients;
    bool m_refuseAuthorisation = false;
    bool m_refuseConnections = false;
    bool m_silent = false;
    Timing m_timing;
    int m_accepted = 0;
    int m_pings = 0;
    int m_pongs = 0;
    int m_refusedSubscriptions = 0;
};
