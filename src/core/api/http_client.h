#pragma once

#include "core/api/http_error.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// The largest reply body a client takes, counted after decompression: well above the biggest
// list page the server sends, far below what would strain the device.
inline constexpr qsizetype kMaxReplyBodyBytes = 32 * 1024 * 1024;
// How long a request may take in all, however steadily its reply trickles in.
inline constexpr std::chrono::milliseconds kDefaultRequestDeadline{120000};

struct HttpClientOptions
{
    // "https://host/api/v1"; paths are appended to it.
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds receiveTimeout{30000};
    // Sent with every request.
    HttpHeaders headers;
    // Sent only to the base URL's own scheme, host and port, never to another host (an
    // absolute URL in a reply included): the bearer token and the tenant header.
    HttpHeaders credentialHeaders;
    // Which statuses count as success; by default 200 to 299.
    std::function<bool(int)> acceptStatus;
    // Connections are shared through this manager when given; otherwise the client makes its own.
    QNetworkAccessManager *network = nullptr;
    // The receive time-out counts only quiet time, so a server sending a byte now and then
    // would hold a request for ever; this ends it (as a receive time-out) whatever it receives.
    std::chrono::milliseconds deadline = kDefaultRequestDeadline;
    // A reply whose body passes this, before or after decompression, fails as malformed; the
    // client stops reading it there.
    qsizetype maxBodyBytes = kMaxReplyBodyBytes;
};

// The one road to a server. TLS for every host; plain HTTP only to loopback addresses (names
// under "localhost" are sent to 127.0.0.1 with their own Host header). Redirects are not
// followed, so credentials never travel to a host they were not meant for. Replies compressed
// with gzip or deflate are decoded. Made with std::make_shared: a request under way keeps its
// client alive until it ends, even when the owner has moved on to a new one.
class HttpClient : public QObject, public std::enable_shared_from_this<HttpClient>
{
    Q_OBJECT

public:
    // Receives a failed request's error; returns a reply that stands in for the failed one,
    // or throws (the same error, or another).
    using ErrorHandler = std::function<QCoro::Task<HttpResponse>(std::shared_ptr<HttpClient> client, HttpError error)>;

    explicit HttpClient(HttpClientOptions options);
    ~HttpClient() override;

    const HttpClientOptions &options() const { return m_options; }
    // Installed once, before the first request.
    void setErrorHandler(ErrorHandler handler) { m_errorHandler = std::move(handler); }

    // Sends the request; a failure goes through the error handler, and what it throws reaches
    // the caller as HttpError.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(QString path);
    QCoro::Task<HttpResponse> post(QString path, nlohmann::ordered_json body);

    // Aborts every request under way; each fails with kind cancelled.
    void cancelAll();

    // The URL a request goes to: the base URL with the path appended, or the path itself when
    // it is absolute.
    QUrl resolve(const QString &path) const;

    // Asked about every host before anything is sent to it, by this client and the real-time
    // channel alike: an empty answer lets the request go, any other is why it may not, and the
    // request fails at once (kind refused) with it. One for the whole process, none by default;
    // a harness installs one to keep its runs off the outside network.
    using HostPolicy = std::function<QString(const QString &host)>;
    static void setHostPolicy(HostPolicy policy);
    // Why the installed policy refuses this host; empty when it may be reached.
    static QString hostRefusal(const QString &host);

private:
    QCoro::Task<HttpResponse> transfer(HttpRequest request);

    HttpClientOptions m_options;
    ErrorHandler m_errorHandler;
    std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
    QSet<QNetworkReply *> m_running;
};
