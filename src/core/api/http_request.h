#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as a caller describes it: a path relative to the client's base URL (or an
// absolute URL), a method, an optional JSON body, headers that add to or replace the client's
// defaults, and an extra map the client's error handler may use to mark the request.
struct HttpRequest
{
    QByteArray method = "GET";
    QString path;
    std::optional<QByteArray> body;
    HttpHeaders headers;
    QVariantMap extra;
    // This request's own limits in place of the client's: to reach the server and hand it the
    // request, and the quiet time while waiting for the reply.
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // This request's whole time, however steadily its reply arrives, in place of the client's
    // deadline: a call the screen waits on gives up sooner than a long pull may take.
    std::optional<std::chrono::milliseconds> deadline;

    static HttpRequest get(QString path);
    static HttpRequest post(QString path, const nlohmann::ordered_json &body);
    // A POST without a body.
    static HttpRequest post(QString path);
    static HttpRequest put(QString path, const nlohmann::ordered_json &body);
    static HttpRequest patch(QString path, const nlohmann::ordered_json &body);
    static HttpRequest del(QString path);

    // Replaces a header of this name (names compare without regard to case).
    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
};

// The value of a header in a list (case-insensitive names); empty when absent.
QByteArray headerValue(const HttpHeaders &headers, const QByteArray &name);
