#pragma once

#include "core/api/http_response.h"

#include <stdexcept>

// A request that did not end in an accepted reply. A reply outside the accepted statuses is
// carried along (kind badResponse); transport failures carry none.
class HttpError : public std::runtime_error
{
public:
    enum class Kind {
        // The host could not be reached: not resolved, refused, unreachable, closed before
        // any reply.
        connectionError,
        connectionTimeout,
        receiveTimeout,
        // A reply arrived with a status the client does not accept.
        badResponse,
        badCertificate,
        cancelled,
        // The client refused to send: plain HTTP to a host that is not loopback, or a URL it
        // cannot use.
        refused,
        // Anything else (a reply cut short, a protocol error).
        unknown,
    };

    HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, const QString &message);

    Kind kind() const { return m_kind; }
    const HttpRequest &request() const { return m_request; }
    const std::optional<HttpResponse> &response() const { return m_response; }
    // The reply's status, 0 when there was no reply.
    int statusCode() const { return m_response ? m_response->status : 0; }
    // "connectionError", "badResponse", … for log lines.
    static const char *kindName(Kind kind);

private:
    Kind m_kind;
    HttpRequest m_request;
    std::optional<HttpResponse> m_response;
};
