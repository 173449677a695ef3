/*
 * Stores what a failed request leaves behind, its kind, the request and any reply, and hands the
 * message to std::runtime_error as UTF-8 text.
 */
#include "core/api/http_error.h"

HttpError::HttpError(Kind kind, HttpRequest request, std::optional<HttpResponse> response, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_request(std::move(request)),
      m_response(std::move(response))
{
}

const char *HttpError::kindName(Kind kind)
{
    switch (kind) {
    case Kind::connectionError:
        return "connectionError";
    case Kind::connectionTimeout:
        return "connectionTimeout";
    case Kind::receiveTimeout:
        return "receiveTimeout";
    case Kind::badResponse:
        return "badResponse";
    case Kind::badCertificate:
        return "badCertificate";
    case Kind::cancelled:
        return "cancelled";
    case Kind::refused:
        return "refused";
    case Kind::unknown:
        return "unknown";
    }
    // The switch has no default, so a compiler can warn about a missing kind; this line serves
    // values outside the enumerators.
    return "unknown";
}
