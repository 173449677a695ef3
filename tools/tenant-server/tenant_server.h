#pragma once

#include "realtime_server.h"
#include "tenant_state.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>

class QTcpSocket;

// One request the server received, as it arrived.
struct RecordedRequest
{
    QByteArray method;
    QString path;
    // The query as it came, percent-encoded.
    QString query;
    // The Host header: "demo.localhost:54321".
    QString host;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    nlohmann::ordered_json json() const;
};

// A reply a test puts in place of what the server would answer.
struct ScriptedReply
{
    enum class Kind {
        normal,
        // Closes the connection without answering.
        closeConnection,
        // Announces a longer body than it sends, then closes.
        truncated,
        // Sends its headers, then its body one byte every trickleEveryMs: never quiet for long,
        // never done soon.
        trickle,
    };

    // Empty: any method.
    QByteArray method;
    // The whole path, "/api/v1/login".
    QString path;
    // Empty: any query. Otherwise each of its parameters must come with the request, with the
    // same value ("offset=3" answers the third page alone, whatever else the query holds).
    QString query;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;
    int trickleEveryMs = 100;
    Kind kind = Kind::normal;
    // How many requests it answers; -1 for every one.
    int times = 1;
    // The server handles the request as usual first, so its state changes and an idempotency
    // key keeps the real reply; then that reply goes out with this one's kind, delay and extra
    // headers (a reply lost or cut short after the change was made; a cut one carries the first
    // half of the real body). status and body are unused, but with answersInstead.
    bool afterHandling = false;
    // With afterHandling: this one's status and body go out in place of the real reply (an
    // answer that does not say what was made), while the key keeps the real one for a replay.
    bool answersInstead = false;

    static ScriptedReply json(QString path, int status, const nlohmann::ordered_json &body);
    static ScriptedReply raw(QString path, int status, QByteArray body);
};

// The tenant API ("/api/v1" on "<tenant>.localhost:<port>") and the central API ("/api/central"
// on "localhost:<port>"), on 127.0.0.1, with their state in memory. Tests start it on port 0,
// script replies and read every request received.
//
// A tenant API request with an "Idempotency-Key" header that the tenant has seen before is
// answered with the reply it got then (status and body, byte for byte) and changes nothing;
// replies of 500 and above, and the refusals of an unknown token or missing device headers,
// are not kept. Scripted replies come before all of this. The push routes are PushStore's.
class TenantServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit TenantServer(QObject *parent = nullptr);
    ~TenantServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "localhost:<port>": the base domain the client is given.
    QString baseDomain() const;
    // "<subdomain>.localhost:<port>".
    QString tenantDomain(const QString &subdomain) const;

    TenantState &state() { return m_state; }
    // The pushed changes of a tenant (the default one when no subdomain is given).
    PushStore &pushStore(const QString &subdomain = {}) { return m_state.pushStore(subdomain); }

    // The real-time channel.
    RealtimeServer &realtime() { return m_realtime; }

    void script(ScriptedReply reply);
    void clearScripts() { m_scripts.clear(); }

    const QList<RecordedRequest> &requests() const { return m_requests; }
    // The requests to one path, in order.
    QList<RecordedRequest> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    using Reply = ServerReply;

    std::optional<ScriptedReply> takeScript(const RecordedRequest &request);
    Reply answer(const RecordedRequest &request);
    Reply answerTenant(const RecordedRequest &request, const QString &path, ServerTenant &tenant);
    // The calls past the token and device header checks.
    Reply answerTenantCall(const RecordedRequest &request, const QString &path, ServerTenant &tenant);
    Reply answerCentral(const RecordedRequest &request, const QString &path);
    // The tenant a Host header names; nullptr for an unknown one.
    ServerTenant *tenantFor(const QString &host);
    void send(QTcpSocket *socket, const QHttpServerRequest &request, const ScriptedReply &reply);

    TenantState m_state;
    RealtimeServer m_realtime;
    quint16 m_port = 0;
    QList<ScriptedReply> m_scripts;
    QList<RecordedRequest> m_requests;
};
