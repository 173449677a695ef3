/*
 * Turns each HTTP request into a recorded entry, then into a scripted reply, a computed one, or a
 * mix of both. handleRequest drives this: it stores the request, asks takeScript for a match,
 * calls answer when the real handling is due, and hands the result to send or to a delayed
 * writeReply. answer picks the central or the tenant API by path prefix; a tenant call then passes
 * the host, token, device header and idempotency key checks in that order before a route sees it.
 * Tenant state, scripts and recorded requests are shared by all requests, and start must run
 * before the domain helpers give a usable port.
 */
#include "tenant_server.h"

#include "contact_statement_routes.h"
#include "goods_report_routes.h"
#include "ledger_report_routes.h"
#include "sales_report_routes.h"
#include "pos_routes.h"
#include "pull_routes.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::message;
using ServerApi::stringMember;

// Both prefixes lack the closing slash. answer adds it when matching, so "/api/v10/login" does not
// pass for the tenant API, and cuts off only the prefix, so the routes see "/login" with its
// slash.
const QString tenantPrefix = u"/api/v1"_qs;
const QString centralPrefix = u"/api/central"_qs;
// The refusal text in answerTenantCall spells this limit out as 1000, so the two have to change
// together.
constexpr qint64 maxNumbersPerReservation = 1000;

// Routes compare the method with these upper-case literals, and takeScript compares it with a
// script's method. A method outside the list becomes "UNKNOWN" instead of an empty name, which in
// a script would mean any method.
QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

// Needed only for the status lines that send writes by hand for its truncated and trickle kinds;
// writeReply leaves the phrase to Qt. A status not listed still gets a word, so the line keeps its
// usual three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Bodies nested deeper than this are refused unread: copying or printing a value recurses, and
// a client could send one nested a hundred thousand levels.
constexpr int maxBodyDepth = 256;

// Whether the JSON text opens more than `limit` arrays or objects at once; brackets inside
// strings do not count. Malformed text is left for the parser to refuse.
bool nestsDeeperThan(const QByteArray &body, int limit)
{
    // Counts what is open at the moment, not the total: with a limit of 2, "[[],[]]" never passes
    // 2, while "[[[" is reported at its third bracket. The scan uses a loop and no recursion, so
    // the text's own depth costs it no stack.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : body) {
        // The flag covers just the one character after a backslash. In "a\"[" the quote therefore
        // does not end the string and the bracket stays uncounted.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > limit)
            return true;
        else if (c == ']' || c == '}')
            --depth;
    }
    return false;
}

// Whether every parameter of wanted comes in the query with the same value.
bool queryMatches(const QString &wanted, const QString &query)
{
    // An empty wanted yields no pairs, so it matches any query. With "offset=3" wanted,
    // "limit=10&offset=3" matches and "offset=30" does not.
    for (const QString &pair : wanted.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString name = equals < 0 ? pair : pair.left(equals);
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // Presence is asked separately because a wanted name without "=" has an empty value, which
        // the value comparison alone could not tell from a parameter that is absent.
        if (!QUrlQuery(query).hasQueryItem(name) || ChangeLog::queryValue(query, name) != value)
            return false;
    }
    return true;
}

// Writes the whole reply through Qt's responder, in the order it demands: status line, headers,
// body. Both the immediate normal reply and the delayed one end here.
void writeReply(QHttpServerResponder &responder, const ScriptedReply &reply)
{
    // Not modified: the headers, and no body nor type at all.
    const bool notModified = reply.status == 304;
    const QByteArray body = notModified ? QByteArray() : reply.body;
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    // A content type among the reply's own headers, in any letter case, replaces the JSON default,
    // so the client never gets both.
    bool typed = false;
    for (const auto &h : reply.headers) {
        typed = typed || h.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
        responder.writeHeader(h.first, h.second);
    }
    if (!typed && !notModified)
        responder.writeHeader("Content-Type", "application/json");
    // Taken from the local body, not reply.body: for a 304 that is empty and the length is 0, even
    // if the reply carried text.
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    responder.writeBody(body);
}

} // namespace

// The first header of that name wins when it is repeated. A missing header and an empty one both
// come back empty, which is why the callers test with isEmpty.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Parses anew on each call and never throws for bad input. A body that is empty, malformed or too
// deep gives a discarded value, for which is_object() is false, so callers check the type before
// reading members.
nlohmann::ordered_json RecordedRequest::json() const
{
    if (nestsDeeperThan(body, maxBodyDepth))
        return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    // The null argument means no parser callback, and the false turns parse exceptions into the
    // discarded value.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// Serialises compactly and leaves the rest to raw. dump() throws when a string in the body is not
// valid UTF-8.
ScriptedReply ScriptedReply::json(QString path, int status, const nlohmann::ordered_json &body)
{
    ScriptedReply r = raw(std::move(path), status, QByteArray::fromStdString(body.dump()));
    return r;
}

// The fields not set here keep their defaults: any method, any query, one use, no delay, and no
// headers, so writeReply labels the body as JSON. A caller adjusts the returned value before
// passing it to script.
ScriptedReply ScriptedReply::raw(QString path, int status, QByteArray body)
{
    ScriptedReply r;
    r.path = std::move(path);
    r.status = status;
    r.body = std::move(body);
    return r;
}

TenantServer::TenantServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Upgraded connections on "/app/<key>" are the real-time channel's.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        // One signal may find several connections waiting, so the queue is emptied each time.
        while (hasPendingWebSocketConnections())
            m_realtime.accept(nextPendingWebSocketConnection());
    });
}

TenantServer::~TenantServer() = default;

// The bound port is kept because it may differ from the requested one when that was 0. baseDomain
// and tenantDomain build on it and would name port 0 before this call or after a failed one.
quint16 TenantServer::start(quint16 port)
{
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString TenantServer::baseDomain() const
{
    return u"localhost:"_qs + QString::number(m_port);
}

// The inverse of tenantFor: "demo" on port 54321 gives "demo.localhost:54321", which tenantFor
// takes back to "demo". Whether such a tenant exists is not checked.
QString TenantServer::tenantDomain(const QString &subdomain) const
{
    return subdomain + u".localhost:"_qs + QString::number(m_port);
}

// Appended at the end while takeScript searches from the front, so scripts for the same path are
// used in the order they were added.
void TenantServer::script(ScriptedReply reply)
{
    m_scripts.append(std::move(reply));
}

// Compares the path alone, without the query. The result is a copy that stays as it is after
// clearRequests, unlike the live list that requests() refers to.
QList<RecordedRequest> TenantServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> found;
    for (const auto &r : m_requests) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

// Finds the first script that fits path, method and query, and uses up one of its turns. An
// earlier broad script therefore hides a later, narrower one until its turns run out.
std::optional<ScriptedReply> TenantServer::takeScript(const RecordedRequest &request)
{
    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        ScriptedReply &s = m_scripts[i];
        if (s.path != request.path || (!s.method.isEmpty() && s.method != request.method) ||
            !queryMatches(s.query, request.query))
            continue;
        // Copied before the count is lowered, because removeAt destroys the element that s refers
        // to. With times 2 the first request leaves 1 and the second removes the script; a
        // negative count is never lowered, so the script stays.
        ScriptedReply chosen = s;
        if (s.times > 0 && --s.times == 0)
            m_scripts.removeAt(i);
        return chosen;
    }
    return std::nullopt;
}

ServerTenant *TenantServer::tenantFor(const QString &host)
{
    // The port is dropped and the case folded, so "Demo.localhost:54321" looks up "demo".
    // Registered subdomains are lower case, which the pattern in answerCentral ensures.
    QString name = host.section(u':', 0, 0).toLower();
    // A bare host names no tenant, so the default one answers. Any other host must end in
    // ".localhost" or the caller replies 404.
    if (name == u"localhost" || name == u"127.0.0.1")
        return m_state.tenant(m_state.defaultTenant());
    if (!name.endsWith(u".localhost"))
        return nullptr;
    name.chop(QStringLiteral(".localhost").size());
    return m_state.tenant(name);
}

bool TenantServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Qt (6.4) hands a web-socket request to newWebSocketConnection only after this returns
    // true, and nothing may have been written to it: the real-time channel on "/app/<key>"
    // takes it from there (and checks the key itself).
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
        request.url().path().startsWith(u"/app/"_qs))
        return true;

    // Replies go out in one or two small writes; without this, loopback holds the second one
    // back for tens of milliseconds waiting for an acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

    // Recorded before any reply is chosen, so requestsTo also shows requests whose connection a
    // script then closes. Web-socket upgrades have already returned above and do not appear.
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    recorded.path = request.url().path();
    recorded.query = request.url().query(QUrl::FullyEncoded);
    recorded.host = QString::fromLatin1(request.value("host"));
    recorded.headers = request.headers();
    recorded.body = request.body();
    m_requests.append(recorded);

    ScriptedReply reply;
    const auto scripted = takeScript(recorded);
    if (scripted)
        reply = *scripted;
    // Without afterHandling a matching script skips answer altogether: no state changes and no
    // idempotency key is kept. With it, the real handling runs first and only then is the reply
    // altered.
    if (!scripted || scripted->afterHandling) {
        const Reply r = answer(recorded);
        // The real headers are added after the script's own, also when answersInstead keeps the
        // script's status and body.
        reply.headers += r.headers;
        if (!scripted || !scripted->answersInstead) {
            // A null JSON body means no body at all; dumping it would send the text "null".
            reply.status = r.status;
            reply.body = r.body.is_null() ? QByteArray() : QByteArray::fromStdString(r.body.dump());
        }
        // Only the first half of the real reply gets through a cut.
        if (scripted && reply.kind == ScriptedReply::Kind::truncated)
            reply.body.truncate(reply.body.size() / 2);
    }
    if (reply.delayMs <= 0) {
        send(socket, request, reply);
        return true;
    }
    // The responder is made now, while the request is at hand, and answers later.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    // The client may hang up during the delay, and Qt then deletes the socket. The guard turns
    // null in that case, so the callback does not touch a dead pointer.
    QPointer<QTcpSocket> guard(socket);
    // The server is the timer's context, so nothing fires once it is destroyed. The responder
    // cannot be copied, hence the shared pointer, while the reply is copied because the local one
    // is gone by then.
    QTimer::singleShot(reply.delayMs, this, [responder, guard, reply] {
        if (!guard)
            return;
        // After a delay there are just two outcomes: a normal reply is written, and every other
        // kind drops the connection with nothing sent.
        if (reply.kind != ScriptedReply::Kind::normal) {
            guard->abort();
            return;
        }
        writeReply(*responder, reply);
    });
    return true;
}

// Sends at once. The faulty kinds write to the socket directly, since writeReply would always
// announce the true length and send the whole body in one go.
void TenantServer::send(QTcpSocket *socket, const QHttpServerRequest &request, const ScriptedReply &reply)
{
    switch (reply.kind) {
    case ScriptedReply::Kind::closeConnection:
        socket->abort();
        return;
    case ScriptedReply::Kind::truncated: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        // The announced length is 64 more than what follows, so the client is still waiting when
        // the connection ends. A real body of 100 bytes, halved in handleRequest, sends 50 and
        // announces 114.
        head += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size() + 64) +
                "\r\n\r\n";
        socket->write(head + reply.body);
        socket->flush();
        // Lets the written bytes go out before closing; abort would throw away whatever is still
        // buffered.
        socket->disconnectFromHost();
        return;
    }
    case ScriptedReply::Kind::trickle: {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        head +=
            "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        // The head goes out at once with the true length; the body is left to the timer, so this
        // call returns long before the reply is complete.
        socket->write(head);
        QPointer<QTcpSocket> guard(socket);
        // Owned by the server, so it ends with it at the latest; otherwise it deletes itself when
        // the body is done or the client has gone.
        auto *drip = new QTimer(this);
        // The offset must outlive this call and be changed from inside the lambda, whose own
        // captures are constant.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(drip, &QTimer::timeout, drip, [drip, guard, sent, body = reply.body] {
            // The end is noticed one tick after the last byte: at 100 ms a body of 3 bytes is sent
            // at 100, 200 and 300 ms, and the timer goes at 400. An empty body ends on the first
            // tick.
            if (!guard || *sent >= body.size()) {
                drip->deleteLater();
                return;
            }
            guard->write(body.mid((*sent)++, 1));
        });
        drip->start(reply.trickleEveryMs);
        return;
    }
    case ScriptedReply::Kind::normal:
        break;
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    writeReply(responder, reply);
}

// The base class requires this override. handleRequest returns true on every path, so an unknown
// API path gets the JSON 404 from answer, not this one.
void TenantServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

// The depth check comes first, so no route parses or copies a body that is too deep. The central
// API is chosen by path alone; the host matters only for tenant calls.
TenantServer::Reply TenantServer::answer(const RecordedRequest &request)
{
    if (nestsDeeperThan(request.body, maxBodyDepth))
        return {400, message("The request body is nested too deeply.")};
    if (request.path.startsWith(centralPrefix + u'/'))
        return answerCentral(request, request.path.mid(centralPrefix.size()));
    if (!request.path.startsWith(tenantPrefix + u'/'))
        return {404, message("Not found")};
    ServerTenant *tenant = tenantFor(request.host);
    if (!tenant)
        return {404, message("Tenant not found")};
    return answerTenant(request, request.path.mid(tenantPrefix.size()), *tenant);
}

// The order of the checks is the contract: config and login need no token, refresh and profile
// need a token but no device headers, and everything after needs both.
TenantServer::Reply TenantServer::answerTenant(const RecordedRequest &request, const QString &path,
                                               ServerTenant &tenant)
{
    if (path == u"/config" && request.method == "GET")
        return {200, json{{"company_name", tenant.companyName.toStdString()}}};

    if (path == u"/login" && request.method == "POST") {
        const json body = request.json();
        const QString email = stringMember(body, "email");
        const QString password = stringMember(body, "password");
        if (email.isEmpty() || password.isEmpty())
            return {422, json{{"message", "The email and password fields are required."},
                              {"errors", {{"email", {"The email field is required."}}}}}};
        const ServerUser *user = tenant.signIn(email, password);
        if (!user)
            return {401, message("Invalid credentials")};
        const QString token = tenant.issueToken(user->id);
        return {200, json{{"token", token.toStdString()}, {"user", tenant.profileOf(*user)}}};
    }

    // Everything else needs a live bearer token of this tenant.
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return {401, message("Unauthenticated.")};
    // 7 is the length of "Bearer ", including its space.
    const QString token = QString::fromLatin1(authorization.mid(7));
    const auto owner = tenant.tokens.constFind(token);
    if (owner == tenant.tokens.cend())
        return {401, message("Unauthenticated.")};
    // A token can still be listed when its user cannot be found; that counts as signed out too.
    const ServerUser *user = tenant.user(owner.value());
    if (!user)
        return {401, message("Unauthenticated.")};

    if (path == u"/refresh-token" && request.method == "POST") {
        // Copied before the removal, which invalidates the iterator owner. The old token stops
        // working at once, so the client has to use the one in the reply.
        const qint64 userId = owner.value();
        tenant.tokens.remove(token);
        return {200, json{{"token", tenant.issueToken(userId).toStdString()}}};
    }
    if (path == u"/profile" && request.method == "GET")
        return {200, tenant.profileOf(*user)};

    // The calls of the application's own client carry the device and version headers.
    if (request.header("X-Device-Id").isEmpty() || request.header("X-App-Version").isEmpty() ||
        request.header("X-Client-Version").isEmpty() || request.header("X-Platform").isEmpty())
        return {400, message("Missing device or version headers")};

    // Read only after the checks above, so their refusals never reach remember and the same key
    // can be tried again with the headers put right.
    const QString key = QString::fromUtf8(request.header("Idempotency-Key"));
    if (!key.isEmpty()) {
        // The key alone is looked up here, without method, path or body: a client that reuses a
        // key for another call gets the first call's reply.
        if (const Reply *first = tenant.push.replay(key))
            return *first;
    }
    Reply reply = answerTenantCall(request, path, tenant);
    // Refusals from the routes, such as a 422 or the final 404, are handed over as well, not only
    // successes.
    if (!key.isEmpty())
        tenant.push.remember(key, reply);
    return reply;
}

// Tries one route group after another; each returns nothing for a path that is not its own, and
// the first reply ends the search. The order decides who answers if two groups should claim the
// same path.
TenantServer::Reply TenantServer::answerTenantCall(const RecordedRequest &request, const QString &path,
                                                   ServerTenant &tenant)
{
    if (path == u"/tenant/features" && request.method == "GET")
        return {200, json{{"websocket_enabled", tenant.websocketEnabled},
                          {"reverb_key", RealtimeServer::appKey},
                          {"reverb_host", "127.0.0.1"}}};
    if (path == u"/number-pool/reserve" && request.method == "POST") {
        const json body = request.json();
        const QString entity = stringMember(body, "entity");
        // Any body that is not an object gets the end iterator, so the tests below can run on it.
        const auto count = body.is_object() ? body.find("count") : body.end();
        json errors = json::object();
        if (entity.isEmpty())
            errors["entity"] = {"The entity field is required."};
        // The order matters: the iterator is read only once it is known to point at an integer. 1
        // and 1000 pass; 0, 1001, "5" and 2.0 do not. An unsigned number too large for qint64
        // turns negative in the conversion and fails the lower bound.
        if (!body.is_object() || count == body.end() || !count->is_number_integer() || count->get<qint64>() < 1 ||
            count->get<qint64>() > maxNumbersPerReservation)
            errors["count"] = {"The count must be between 1 and 1000."};
        // Both fields are checked before refusing, so one reply names every mistake, and no
        // numbers are reserved for a bad request.
        if (!errors.empty())
            return {422, json{{"message", "The given data was invalid."}, {"errors", errors}}};
        const ServerNumberReservation &r = tenant.reserveNumbers(entity, count->get<qint64>());
        return {200, json{{"reservation_id", r.id.toStdString()},
                          {"entity", r.entity.toStdString()},
                          {"reserved_range", {{"start", r.start}, {"end", r.end}}},
                          {"format", r.format.toStdString()},
                          {"expires_at", r.expiresAt.toString(Qt::ISODateWithMs).toStdString()}}};
    }
    if (auto asked = PosRoutes::answer(request.method, path, tenant))
        return std::move(*asked);
    if (auto statement = ContactStatementRoutes::answer(request.method, path, request.query, tenant.push))
        return std::move(*statement);
    if (auto report = LedgerReportRoutes::answer(request.method, path, request.query, tenant.push))
        return std::move(*report);
    if (auto report = SalesReportRoutes::answer(request.method, path, request.query, tenant.push))
        return std::move(*report);
    {
        // A line's edit changes its order or invoice, which goes out on the tenant's channel.
        const qint64 before = tenant.changes.lastSequence();
        auto reported =
            GoodsReportRoutes::answer(request.method, path, request.query, request.json(), tenant.push, tenant.changes);
        // Sends just what this call added: if the last sequence was 7 and the edit logged 8 and 9,
        // those two go out. It runs before the return below, which would otherwise skip it.
        for (const ServerChange &change : tenant.changes.changesAfter(before))
            m_realtime.broadcastChange(tenant.subdomain, change);
        if (reported)
            return std::move(*reported);
    }
    if (auto listed = PullRoutes::answer(request.method, path, request.query, request.json(), tenant))
        return std::move(*listed);
    if (path == u"/broadcasting/auth" && request.method == "POST")
        return m_realtime.authorise(tenant, request.json());
    if (auto reported = tenant.changes.answer(request.method, path, request.query, request.header("If-None-Match")))
        return std::move(*reported);
    // The changes the push makes go out on the tenant's channel.
    const qint64 before = tenant.changes.lastSequence();
    // Asked last of all groups. The starting sequence was read anew just before, so changes
    // already sent for the goods routes are not sent twice.
    auto pushed = tenant.push.answer(request.method, path, request.json(), tenant.changes,
                                     QString::fromUtf8(request.header("Idempotency-Key")), request.query);
    // Broadcast whatever the outcome of the push, and before its reply is written, so listeners
    // may hear of a change before the sender has its answer.
    for (const ServerChange &change : tenant.changes.changesAfter(before))
        m_realtime.broadcastChange(tenant.subdomain, change);
    if (pushed)
        return std::move(*pushed);
    return {404, message("Not found")};
}

TenantServer::Reply TenantServer::answerCentral(const RecordedRequest &request, const QString &path)
{
    // At least two characters, with no hyphen at either end: "a-b" fits, "a", "shop-" and "Shop"
    // do not. "\z" is the very end of the text, where "$" would let a trailing newline through.
    static const QRegularExpression subdomainPattern(u"^[a-z0-9][a-z0-9-]*[a-z0-9]\\z"_qs);
    const json body = request.json();
    if (path == u"/check-subdomain" && request.method == "POST") {
        const QString subdomain = stringMember(body, "subdomain");
        if (!subdomainPattern.match(subdomain).hasMatch())
            return {422, json{{"message", "The subdomain format is invalid."}}};
        return {200, json{{"available", !m_state.hasTenant(subdomain)}}};
    }
    if (path == u"/register" && request.method == "POST") {
        // Errors are gathered per field, so the client sees all of them in one 422, and no tenant
        // is added unless the object stays empty.
        json errors = json::object();
        const QString company = stringMember(body, "company_name");
        const QString subdomain = stringMember(body, "subdomain");
        const QString name = stringMember(body, "name");
        const QString email = stringMember(body, "email");
        const QString password = stringMember(body, "password");
        if (company.isEmpty())
            errors["company_name"] = {"The company name field is required."};
        // Whether the name is taken is asked only once its form is valid, so the field carries one
        // error at most.
        if (!subdomainPattern.match(subdomain).hasMatch())
            errors["subdomain"] = {"The subdomain format is invalid."};
        else if (m_state.hasTenant(subdomain))
            errors["subdomain"] = {"The subdomain has already been taken."};
        if (name.isEmpty())
            errors["name"] = {"The name field is required."};
        // Only the "@" is required; the rest of the address is not examined.
        if (!email.contains(u'@'))
            errors["email"] = {"The email must be a valid email address."};
        if (password.size() < 8)
            errors["password"] = {"The password must be at least 8 characters."};
        if (!errors.empty())
            return {422, json{{"message", "The given data was invalid."}, {"errors", errors}}};
        m_state.addTenant(subdomain, company, name, email, password);
        // The returned domain is the Host the client uses next: "acme" on port 54321 gives
        // "acme.localhost:54321", which tenantFor leads to the tenant just added.
        return {201,
                json{{"message", "Tenant created"}, {"data", {{"domain", tenantDomain(subdomain).toStdString()}}}}};
    }
    return {404, message("Not found")};
}
