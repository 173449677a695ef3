#pragma once

#include "core/api/http_request.h"

#include <QUrl>

#include <nlohmann/json.hpp>

// A reply that arrived: its status, body (already decompressed), headers and the URL asked.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    HttpHeaders headers;
    QUrl url;

    QByteArray header(const QByteArray &name) const { return headerValue(headers, name); }
    // The body as JSON; nothing when it is empty, not JSON or nested deeper than kMaxJsonDepth.
    std::optional<nlohmann::ordered_json> json() const;
    // The body as JSON when it parses, a JSON string of its text when it does not (an HTML
    // page, a value nested too deeply), null when it is empty.
    nlohmann::ordered_json jsonOrText() const;
};
