/*
 * Asks the server in one POST what changed since the stored cursors and turns the answer into
 * changed entities and deleted records. pull() drives it: requestBody() reads the cursors, the
 * client sends them, readReply() checks and collects the reply, and trace() reports the outcome.
 * The cursors are only read here, so a failed or repeated pull loses nothing. Failures inside the
 * request end as an empty result. The support flag is static, so an answer that turns it off stops
 * the other instances in the process too.
 */
#include "core/sync/unified_pull_service.h"

#include "core/api/http_client.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/current_error.h"

#include <QDebug>
#include <QElapsedTimer>

#include <stdexcept>

using json = nlohmann::ordered_json;

namespace {

// The member when present and not null; throws when it is present with another kind than the
// reply's form allows.
const json *optionalMember(const json &object, const char *key, json::value_t kind)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The parser stores 12 as number_unsigned and -12 as number_integer, so comparing type() would
    // refuse an ordinary count. is_number_integer() takes both and still refuses 12.0.
    const bool fits = kind == json::value_t::number_integer ? it->is_number_integer() : it->type() == kind;
    if (!fits)
        throw std::runtime_error(std::string("\"") + key + "\" is a " + it->type_name());
    // Points into the caller's object: usable only while that object lives unchanged.
    return &*it;
}

// A reply without a body has nothing to preview: the member is left out.
json previewExtra(const std::optional<QString> &shown)
{
    json extra = json::object();
    if (shown)
        extra["response_preview"] = shown->toStdString();
    return extra;
}

} // namespace

// The preferences are held by reference and must outlive the service.
UnifiedPullService::UnifiedPullService(std::shared_ptr<HttpClient> client, Preferences &preferences, Trace trace)
    : m_client(std::move(client)), m_preferences(preferences), m_trace(trace)
{
}

json UnifiedPullService::requestBody(const Preferences &preferences)
{
    json timestamps = json::object();
    for (const char *name : entityNames) {
        const std::optional<QString> cursor = SyncTimestamps::get(preferences, QString::fromLatin1(name));
        // An entity without a cursor is still named, with null as its value; pull() counts those
        // nulls as full pulls.
        timestamps[name] = cursor ? json(cursor->toStdString()) : json();
    }
    return json{{"timestamps", std::move(timestamps)}, {"page_size", pageSize}};
}

// A JSON null counts as no body; otherwise the line would show the word "null".
std::optional<QString> UnifiedPullService::preview(const std::optional<json> &body)
{
    if (!body || body->is_null())
        return std::nullopt;
    QString text;
    try {
        // The strict handler throws on text that is not valid UTF-8; the catch below turns that
        // into no preview, so a bad body cannot break the logging.
        text = body->is_string() ? QString::fromStdString(body->get<std::string>())
                                 : QString::fromStdString(body->dump(-1, ' ', false, json::error_handler_t::strict));
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // The marker comes on top of the limit: 800 characters stay as they are, while 801 become the
    // first 800 plus the marker.
    if (text.size() > previewLength)
        return text.left(previewLength) + u"…[truncated]"_qs;
    return text;
}

// All or nothing: a throw on one field drops what was read before it and leaves metaTimestamps
// unwritten.
UnifiedPullResult UnifiedPullService::readReply(const json &reply, int *metaTimestamps)
{
    UnifiedPullResult result;
    // Read to check their form only: the cursors move with each entity's own pull.
    optionalMember(reply, "server_time", json::value_t::string);
    optionalMember(reply, "sync_id", json::value_t::string);
    if (const json *data = optionalMember(reply, "data", json::value_t::object)) {
        for (auto it = data->begin(); it != data->end(); ++it) {
            // An entity whose value is no object is skipped, whereas a wrong type inside an entity
            // object refuses the whole reply.
            if (!it->is_object())
                continue;
            UnifiedEntityData entity;
            if (const json *items = optionalMember(*it, "items", json::value_t::array))
                entity.items.assign(items->begin(), items->end());
            optionalMember(*it, "total", json::value_t::number_integer);
            optionalMember(*it, "has_more", json::value_t::boolean);
            optionalMember(*it, "max_updated_at", json::value_t::string);
            // Added even when "items" is absent, null or empty: being named in "data" is enough to
            // be listed.
            result.entities.emplace_back(QString::fromStdString(it.key()), std::move(entity));
        }
    }
    if (const json *deletions = optionalMember(reply, "deletions", json::value_t::array)) {
        result.deletions.reserve(deletions->size());
        // Replacing an element instead of skipping it keeps the count equal to the reply's.
        for (const json &record : *deletions)
            result.deletions.push_back(record.is_object() ? record : json::object());
    }
    int counted = 0;
    if (const json *meta = optionalMember(reply, "meta", json::value_t::object)) {
        if (const json *timestamps = optionalMember(*meta, "timestamps", json::value_t::object))
            for (const json &value : *timestamps)
                if (value.is_string() && !value.get_ref<const std::string &>().empty())
                    ++counted;
    }
    if (metaTimestamps)
        *metaTimestamps = counted;
    return result;
}

void UnifiedPullService::trace(std::optional<int> status, std::optional<qint64> durationMs,
                               std::optional<QString> error, json extra)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (!m_trace)
        return;
    SyncTraceEvent event;
    event.event = u"pull.unified_done"_qs;
    event.httpStatus = status;
    event.durationMs = durationMs;
    event.error = std::move(error);
    event.extra = std::move(extra);
    m_trace(std::move(event));
}

QCoro::Task<std::optional<UnifiedPullResult>> UnifiedPullService::pull()
{
    if (!s_supported) {
        qInfo().noquote() << "UnifiedPull: skipped — server does not support it";
        co_return std::nullopt;
    }
    try {
        const json body = requestBody(m_preferences);
        int withDelta = 0;
        for (const json &cursor : body["timestamps"])
            withDelta += cursor.is_null() ? 0 : 1;
        // With 19 names and 5 stored cursors, 14 entities are asked for in full.
        const int full = int(entityNames.size()) - withDelta;
        qInfo().noquote() << u"UnifiedPull: POST %1 (%2 with delta, %3 full)"_qs.arg(QString::fromLatin1(path))
                                 .arg(withDelta)
                                 .arg(full);

        HttpRequest request = HttpRequest::post(QString::fromLatin1(path), body);
        request.sendTimeout = sendTimeout;
        request.receiveTimeout = receiveTimeout;
        QElapsedTimer started;
        started.start();
        // Named, since GCC 12 destroys a temporary of a co_await expression twice.
        auto sent = m_client->send(std::move(request));
        const HttpResponse response = co_await sent;
        // Sent before the reply is judged, so the duration is recorded for unusable answers too.
        // Those then send a second event of the same name, carrying the error and the preview.
        trace(response.status, started.elapsed(), std::nullopt, json{{"with_delta", withDelta}, {"full_pull", full}});

        const std::optional<json> reply = response.json();
        // Only an HttpError can turn support off; a status refused here leaves the flag alone, and
        // the next pull asks again.
        if (response.status <= 0 || response.status >= 300) {
            qInfo().noquote() << u"UnifiedPull: unexpected status "_qs + QString::number(response.status);
            const std::optional<QString> shown = preview(response.jsonOrText());
            trace(response.status, std::nullopt, u"non-2xx"_qs, previewExtra(shown));
            co_return std::nullopt;
        }
        if (!reply || !reply->is_object()) {
            qInfo().noquote() << "UnifiedPull: unexpected response type";
            const std::optional<QString> shown = preview(response.jsonOrText());
            trace(std::nullopt, std::nullopt, u"unexpected response type"_qs, previewExtra(shown));
            co_return std::nullopt;
        }
        int metaTimestamps = 0;
        // A field of the wrong type throws to the last catch, which logs it without a further
        // trace event.
        UnifiedPullResult result = readReply(*reply, &metaTimestamps);
        std::size_t records = 0;
        for (const auto &entity : result.entities)
            records += entity.second.items.size();
        qInfo().noquote()
            << u"UnifiedPull: SUCCESS — %1 entities, %2 records, %3 deletions, %4 per-entity timestamps"_qs
                   .arg(result.entities.size())
                   .arg(records)
                   .arg(result.deletions.size())
                   .arg(metaTimestamps);
        co_return result;
    } catch (const HttpError &e) {
        const int status = e.statusCode();
        // These two statuses mean the path or its method is not there, so asking again is
        // pointless. Other HTTP errors may pass and keep the flag set.
        if (status == 404 || status == 405) {
            s_supported = false;
            qInfo().noquote() << "UnifiedPull: 404 — server does not support unified pull, falling back to legacy sync";
            co_return std::nullopt;
        }
        qWarning().noquote() << u"UnifiedPull: "_qs + QString::fromLatin1(HttpError::kindName(e.kind())) + u' ' +
                                    (status > 0 ? QString::number(status) : u"null"_qs) + u": "_qs +
                                    QString::fromUtf8(e.what());
        co_return std::nullopt;
    } catch (...) {
        qWarning().noquote() << u"UnifiedPull: unexpected error: "_qs + currentError();
        co_return std::nullopt;
    }
}
