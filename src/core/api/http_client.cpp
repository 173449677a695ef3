#include "core/api/http_client.h"

#include "core/api/content_decoding.h"
#include "core/api/host_names.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(a.scheme() == u"https"_qs ? 443 : 80) == b.port(b.scheme() == u"https"_qs ? 443 : 80);
}

bool isCredential(const HttpHeaders &credentials, const QByteArray &name)
{
    if (name.compare("Authorization", Qt::CaseInsensitive) == 0)
        return true;
    for (const auto &header : credentials) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void setOrReplace(HttpHeaders &headers, const QPair<QByteArray, QByteArray> &header)
{
    for (auto &h : headers) {
        if (h.first.compare(header.first, Qt::CaseInsensitive) == 0) {
            h.second = header.second;
            return;
        }
    }
    headers.append(header);
}

HttpError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return HttpError::Kind::connectionError;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::Kind::badCertificate;
    case QNetworkReply::OperationCanceledError:
        return HttpError::Kind::cancelled;
    default:
        return HttpError::Kind::unknown;
    }
}

// Aborted from the event loop rather than inside the reply's own signal, which the abort would
// otherwise re-enter to finish the request.
void stopLater(QNetworkReply *reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// A body past the limit is malformed for every caller; none of it is kept.
HttpError tooLargeError(const HttpRequest &request, qsizetype maxBodyBytes, const QUrl &url)
{
    return HttpError(HttpError::Kind::unknown, request, std::nullopt,
                     u"a reply larger than %1 bytes from "_qs.arg(maxBodyBytes) + url.host());
}

HttpClient::HostPolicy &hostPolicy()
{
    static HttpClient::HostPolicy policy;
    return policy;
}

} // namespace

void HttpClient::setHostPolicy(HostPolicy policy)
{
    hostPolicy() = std::move(policy);
}

QString HttpClient::hostRefusal(const QString &host)
{
    const HostPolicy &policy = hostPolicy();
    return policy ? policy(host) : QString();
}

HttpClient::HttpClient(HttpClientOptions options) : m_options(std::move(options))
{
    if (!m_options.network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_options.network = m_ownNetwork.get();
    }
    if (!m_options.acceptStatus)
        m_options.acceptStatus = [](int status) { return status >= 200 && status < 300; };
}

HttpClient::~HttpClient()
{
    cancelAll();
}

QUrl HttpClient::resolve(const QString &path) const
{
    const QUrl asGiven(path);
    if (asGiven.isValid() && !asGiven.isRelative())
        return asGiven;
    QString base = m_options.baseUrl;
    if (base.endsWith(u'/') && path.startsWith(u'/'))
        base.chop(1);
    return QUrl(base + path);
}

void HttpClient::cancelAll()
{
    const auto running = m_running;
    for (QNetworkReply *reply : running)
        reply->abort();
}

QCoro::Task<HttpResponse> HttpClient::get(QString path)
{
    QCoro::Task<HttpResponse> t = send(HttpRequest::get(std::move(path)));
    co_return co_await t;
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, nlohmann::ordered_json body)
{
    QCoro::Task<HttpResponse> t = send(HttpRequest::post(std::move(path), body));
    co_return co_await t;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // Kept alive until the request ends, whoever else lets go of the client meanwhile.
    const std::shared_ptr<HttpClient> self = shared_from_this();
    std::optional<HttpError> failure;
    try {
        QCoro::Task<HttpResponse> t = transfer(request);
        co_return co_await t;
    } catch (const HttpError &error) {
        if (!m_errorHandler)
            throw;
        failure.emplace(error);
    }
    QCoro::Task<HttpResponse> handled = m_errorHandler(self, std::move(*failure));
    co_return co_await handled;
}

QCoro::Task<HttpResponse> HttpClient::transfer(HttpRequest request)
{
    const QUrl base(m_options.baseUrl);
    // A request may set limits of its own (a long server computation); the client's stand else.
    const std::chrono::milliseconds connectTimeout = request.sendTimeout.value_or(m_options.connectTimeout);
    const std::chrono::milliseconds receiveTimeout = request.receiveTimeout.value_or(m_options.receiveTimeout);
    const std::chrono::milliseconds wholeDeadline = request.deadline.value_or(m_options.deadline);
    QUrl url = resolve(request.path);
    if (!url.isValid() || (url.scheme() != u"https"_qs && url.scheme() != u"http"_qs))
        throw HttpError(HttpError::Kind::refused, request, std::nullopt,
                        u"not a usable URL: "_qs + request.path.left(200));
    if (url.scheme() == u"http"_qs && !HostNames::isLoopback(url.host()))
        throw HttpError(HttpError::Kind::refused, request, std::nullopt,
                        u"refused to send over plain HTTP to "_qs + url.host());
    if (const QString refusal = hostRefusal(url.host()); !refusal.isEmpty())
        throw HttpError(HttpError::Kind::refused, request, std::nullopt, refusal);

    // Credentials go to the base URL's origin only; a request for any other host gets none.
    const bool credentialed = sameOrigin(url, base);
    HttpHeaders headers = m_options.headers;
    if (credentialed) {
        for (const auto &h : m_options.credentialHeaders)
            setOrReplace(headers, h);
    }
    for (const auto &h : request.headers) {
        if (!credentialed && isCredential(m_options.credentialHeaders, h.first))
            continue;
        setOrReplace(headers, h);
    }

    // Names under "localhost" are loopback by definition; the resolver of this machine need not
    // know them, so the request goes to 127.0.0.1 and names its host in the Host header.
    const QString host = url.host().toLower();
    QUrl target = url;
    if (host.endsWith(u".localhost"_qs)) {
        target.setHost(QStringLiteral("127.0.0.1"));
        const QByteArray hostHeader = (url.port() > 0 ? host + u':' + QString::number(url.port()) : host).toLatin1();
        setOrReplace(headers, {"Host", hostHeader});
    }

    QNetworkRequest q(target);
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    q.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Asked for by hand, so Qt leaves the decoding to us (below).
    setOrReplace(headers, {"Accept-Encoding", "gzip, deflate"});
    for (const auto &h : headers)
        q.setRawHeader(h.first, h.second);

    // A request without a body is sent as one: an empty upload would take Qt's slower road with
    // an upload device for every request.
    QNetworkReply *reply = request.body ? m_options.network->sendCustomRequest(q, request.method, *request.body)
                                        : m_options.network->sendCustomRequest(q, request.method);
    m_running.insert(reply);
    QPointer<QNetworkReply> guard(reply);

    // Qt does not say when a connection stands, so the phases are told apart by what it does say:
    // a new connection announces itself, and stands once encrypted (or at once on loopback, the
    // only plain HTTP); a request on a kept-alive connection announces nothing.
    std::optional<HttpError::Kind> timedOut;
    bool startedConnecting = false;
    bool connected = false;
    // One timer, armed once: signs of life only note the time, and the timer, when it fires,
    // either ends the request or waits the rest of the receive time-out from the last of them.
    QElapsedTimer sinceActivity;
    // The reply's signals reach this frame through `watch`, which ends with it: a signal still
    // on its way when the request ends (an abort lands before the news that it was connecting)
    // is dropped, not delivered to a frame that is gone.
    QObject watch;
    QTimer timer;
    timer.setSingleShot(true);
    const auto receiving = [&] {
        connected = true;
        sinceActivity.start();
    };
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        if (!connected) {
            if (startedConnecting) {
                timedOut = HttpError::Kind::connectionTimeout;
                reply->abort();
                return;
            }
            // A kept-alive connection: the request has been waiting for its reply all along.
            connected = true;
            const auto rest = receiveTimeout - connectTimeout;
            timer.start(std::max(std::chrono::milliseconds(1), rest));
            return;
        }
        const auto quiet = std::chrono::milliseconds(sinceActivity.isValid() ? sinceActivity.elapsed() : 0);
        if (sinceActivity.isValid() && quiet < receiveTimeout) {
            timer.start(receiveTimeout - quiet);
            return;
        }
        timedOut = HttpError::Kind::receiveTimeout;
        reply->abort();
    });
    const bool plain = target.scheme() == u"http"_qs;
    QObject::connect(reply, &QNetworkReply::socketStartedConnecting, &watch, [&, plain] {
        startedConnecting = true;
        if (plain)
            receiving();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, &watch, receiving);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watch, receiving);
    QObject::connect(reply, &QNetworkReply::readyRead, &watch, receiving);
    timer.start(std::min(connectTimeout, receiveTimeout));

    bool pastDeadline = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &watch, [&] {
        pastDeadline = true;
        stopLater(reply);
    });
    deadline.start(wholeDeadline);

    // The body is taken as it arrives, so the network layer holds little of it and an oversized
    // one is noticed (and dropped) as soon as it passes the limit.
    const qsizetype maxBodyBytes = m_options.maxBodyBytes;
    QByteArray raw;
    bool tooLarge = false;
    const auto overLimit = [&] {
        tooLarge = true;
        raw.clear();
        stopLater(reply);
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &watch, [&] {
        bool known = false;
        const qint64 announced = reply->rawHeader("Content-Length").toLongLong(&known);
        if (known && announced > maxBodyBytes && !tooLarge)
            overLimit();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &watch, [&] {
        const QByteArray arrived = reply->readAll();
        if (tooLarge)
            return;
        if (raw.size() + arrived.size() > maxBodyBytes)
            overLimit();
        else
            raw.append(arrived);
    });

    if (!reply->isFinished()) {
        auto finished = qCoro(reply, &QNetworkReply::finished);
        co_await finished;
    }
    timer.stop();
    deadline.stop();
    m_running.remove(reply);
    if (!guard)
        throw HttpError(HttpError::Kind::cancelled, request, std::nullopt, u"request dropped"_qs);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owned(reply, [](QNetworkReply *r) { r->deleteLater(); });

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError networkError = reply->error();
    if (timedOut) {
        throw HttpError(*timedOut, request, std::nullopt,
                        QString::fromLatin1(HttpError::kindName(*timedOut)) + u" after waiting for "_qs + url.host());
    }
    if (pastDeadline) {
        throw HttpError(HttpError::Kind::receiveTimeout, request, std::nullopt,
                        u"receiveTimeout: no whole reply within %1 ms from "_qs.arg(wholeDeadline.count()) +
                            url.host());
    }
    if (tooLarge)
        throw tooLargeError(request, maxBodyBytes, url);
    // A reply with a status and a complete body, whatever the status; transport errors after
    // the headers (a body cut short) are not a reply.
    const bool transportError =
        networkError != QNetworkReply::NoError &&
        (networkError < QNetworkReply::ContentAccessDenied || networkError == QNetworkReply::ProtocolFailure);
    if (!statusAttribute.isValid() || transportError) {
        const HttpError::Kind kind = networkError == QNetworkReply::OperationCanceledError ? HttpError::Kind::cancelled
                                     : statusAttribute.isValid()                           ? HttpError::Kind::unknown
                                                                                           : kindOf(networkError);
        throw HttpError(kind, request, std::nullopt, reply->errorString());
    }

    HttpResponse response;
    response.status = statusAttribute.toInt();
    const QByteArray encoding = reply->rawHeader("Content-Encoding");
    raw.append(reply->readAll());
    if (raw.size() > maxBodyBytes)
        throw tooLargeError(request, maxBodyBytes, url);
    // The network layer ends a reply whose connection closed part-way through its body as if it
    // were whole; a body shorter than the length announced is a reply cut short, not a reply.
    bool lengthKnown = false;
    const qint64 announced = reply->rawHeader("Content-Length").toLongLong(&lengthKnown);
    if (lengthKnown && raw.size() < announced && request.method != "HEAD" && response.status != 204 &&
        response.status != 304)
        throw HttpError(HttpError::Kind::unknown, request, std::nullopt,
                        u"a reply cut short (%1 of %2 bytes) from "_qs.arg(raw.size()).arg(announced) + url.host());
    ContentDecoding::Decoded decoded = ContentDecoding::decode(raw, encoding, maxBodyBytes);
    if (decoded.status == ContentDecoding::Decoded::Status::tooLarge)
        throw tooLargeError(request, maxBodyBytes, url);
    if (decoded.status != ContentDecoding::Decoded::Status::ok)
        throw HttpError(HttpError::Kind::unknown, request, std::nullopt,
                        u"a reply in an unreadable encoding ("_qs + QString::fromLatin1(encoding) + u") from "_qs +
                            url.host());
    response.body = std::move(decoded.body);
    response.url = url;
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    if (!m_options.acceptStatus(response.status)) {
        const QString message = u"HTTP "_qs + QString::number(response.status) + u" from "_qs + url.path();
        throw HttpError(HttpError::Kind::badResponse, std::move(request), std::move(response), message);
    }
    co_return response;
}
