/*
 * Builds requests from a method, a path and, for some, a JSON body, and matches header names
 * without regard to case. Each maker returns a value the caller may still change before sending
 * it.
 */
#include "core/api/http_request.h"

#include <nlohmann/json.hpp>

namespace {

QByteArray jsonBytes(const nlohmann::ordered_json &body)
{
    // dump() throws on a string that is not valid UTF-8, so no request is built then.
    return QByteArray::fromStdString(body.dump());
}

} // namespace

HttpRequest HttpRequest::get(QString path)
{
    HttpRequest r;
    r.path = std::move(path);
    return r;
}

HttpRequest HttpRequest::post(QString path, const nlohmann::ordered_json &body)
{
    HttpRequest r = post(std::move(path));
    r.body = jsonBytes(body);
    return r;
}

HttpRequest HttpRequest::post(QString path)
{
    // The body stays unset, so HttpClient sends this POST without one.
    HttpRequest r;
    r.method = "POST";
    r.path = std::move(path);
    return r;
}

HttpRequest HttpRequest::put(QString path, const nlohmann::ordered_json &body)
{
    HttpRequest r;
    r.method = "PUT";
    r.path = std::move(path);
    r.body = jsonBytes(body);
    return r;
}

HttpRequest HttpRequest::patch(QString path, const nlohmann::ordered_json &body)
{
    HttpRequest r = put(std::move(path), body);
    r.method = "PATCH";
    return r;
}

HttpRequest HttpRequest::del(QString path)
{
    HttpRequest r;
    r.method = "DELETE";
    r.path = std::move(path);
    return r;
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    // A name already present keeps its place and spelling and takes the new value: "accept" after
    // "Accept" adds no second entry.
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return headerValue(headers, name);
}

QByteArray headerValue(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    // An absent header and one with an empty value look alike to the caller.
    return {};
}
