/*
 * Issues document numbers from ranges reserved on the server and stored in number_pools, so that
 * none needs the network while a range lasts. A call waits for earlier calls of its entity, tries
 * the stored ranges, and if none serves, reserves one range and tries once more. Advancing the
 * range and writing the audit row share a transaction, and the audit's highest number is what a
 * new range is compared with. A failed request only leaves the pool unfilled, which ends in
 * NumberPoolEmptyException, while an audit conflict or an overlapping range is thrown to the
 * caller as its own exception.
 */
#include "core/sync/number_pool_service.h"

#include "core/api/http_client.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/number_format.h"
#include "core/utils/json_text.h"
#include "core/utils/new_uuid.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QPromise>
#include <QScopeGuard>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using json = nlohmann::ordered_json;

namespace {

const QString reservePath = QStringLiteral("/number-pool/reserve");
const QString defaultFormat = QStringLiteral("{n}");

void logPoolWarning(const QString &text)
{
    qWarning().noquote() << u"NumberPoolService: "_qs + text;
}

// A range bound: a fraction is cut toward zero; anything that is no number, or no number a
// 64-bit integer can hold, counts as missing.
std::optional<qint64> rangeBound(const json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return std::nullopt;
    // Asked first because is_number_integer is true for unsigned values too, and reading one above
    // the signed maximum as signed would turn it negative.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        // 12.9 becomes 12. The checks come before the cast because converting a double outside the
        // range of qint64 is undefined.
        const double value = std::trunc(it->get<double>());
        // 2^63 itself is out of range; the lower bound -2^63 is exact and fits.
        if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
            return std::nullopt;
        return qint64(value);
    }
    return std::nullopt;
}

// Gives milliseconds since the epoch, the unit issueFromPool compares with. A missing, empty or
// unreadable time falls back to the default validity from now. A time already past is kept as it
// is, and the range then serves no number.
qint64 expiryOf(const json &body, qint64 now)
{
    const std::optional<QString> text = jsonMemberText(body, "expires_at");
    if (text && !text->isEmpty()) {
        const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed.toMSecsSinceEpoch();
    }
    return now + NumberPoolService::defaultValidityMs;
}

// A null tag is stored as SQL NULL, while an empty one stays a text.
SqlValue tagValue(const QString &tag)
{
    return tag.isNull() ? SqlValue() : SqlValue(tag);
}

} // namespace

NumberPoolException::NumberPoolException(QString entity, const QString &text)
    : std::runtime_error(text.toStdString()), m_entity(std::move(entity))
{
}

// The entity is copied to the base, not moved: the message in the same argument list reads it too,
// and the order in which arguments are evaluated is not fixed.
NumberPoolEmptyException::NumberPoolEmptyException(QString entity)
    : NumberPoolException(entity, u"NumberPoolEmptyException("_qs + entity +
                                      u"): no active pool on device. Connect to the internet to refill the number "
                                      u"pool before creating new "_qs +
                                      entity + u" records."_qs)
{
}

NumberPoolCorruptedException::NumberPoolCorruptedException(QString entity, qint64 rangeStart, qint64 highestIssued)
    : NumberPoolException(entity, u"NumberPoolCorruptedException("_qs + entity +
                                      u"): server returned range starting at "_qs + QString::number(rangeStart) +
                                      u" but we already issued up to "_qs + QString::number(highestIssued) +
                                      u". Refusing to ingest \u2014 this indicates a server-side dup."_qs),
      m_rangeStart(rangeStart), m_highestIssued(highestIssued)
{
}

// Moving cause into the member is fine at this point because the base, whose message reads it, is
// initialised first.
NumberPoolIssueException::NumberPoolIssueException(QString entity, QString cause)
    : NumberPoolException(entity, u"NumberPoolIssueException("_qs + entity + u"): issue audit conflict ("_qs + cause +
                                      u"). Retry getNumber to obtain a fresh number."_qs),
      m_cause(std::move(cause))
{
}

NumberPoolService::NumberPoolService(AppScope &scope, std::function<DateTime()> clock)
    : m_scope(scope), m_clock(std::move(clock))
{
}

// The lock covers the request to the server as well. Of two calls that find the pool empty, the
// second waits and then draws from the range the first one stored, instead of reserving another.
QCoro::Task<QString> NumberPoolService::getNumberAndTag(QString entity, QString tag)
{
    QCoro::Task<QString> locked = withLock(entity, [this, entity, tag]() { return issueOrRefill(entity, tag); });
    co_return co_await locked;
}

// Lines up the calls of one entity, each waiting for the one just before it: with A, B and C, B
// waits for A and C for B. Other entities are not held up.
QCoro::Task<QString> NumberPoolService::withLock(QString entity, std::function<QCoro::Task<QString>()> action)
{
    // No co_await may come between reading the earlier turn and inserting this one, or two calls
    // could wait for the same turn and then run together.
    std::optional<QFuture<void>> earlier;
    if (const auto it = m_locks.constFind(entity); it != m_locks.cend())
        earlier = it->done;
    QPromise<void> mine;
    mine.start();
    const quint64 turn = ++m_lastTurn;
    m_locks.insert(entity, Turn{turn, mine.future()});
    // Released however the action ends: one failed request must not hold up the entity for good.
    const auto release = qScopeGuard([&] {
        mine.finish();
        // The entry is removed only while it is still this call's. If turn 2 has replaced turn 1,
        // the end of turn 1 leaves it, since a third call must find turn 2 to wait for.
        const auto it = m_locks.find(entity);
        if (it != m_locks.end() && it->id == turn)
            m_locks.erase(it);
    });
    if (earlier) {
        QFuture<void> wait = *earlier;
        co_await wait;
    }
    QCoro::Task<QString> run = action();
    co_return co_await run;
}

// Runs under the entity's lock and refills at most once. The second try is the only sign of
// whether the refill worked: it comes back empty when nothing was stored or when the new range has
// already expired.
QCoro::Task<QString> NumberPoolService::issueOrRefill(QString entity, QString tag)
{
    QCoro::Task<std::optional<QString>> first = issueFromPool(entity, tag);
    if (std::optional<QString> number = co_await first)
        co_return *number;
    QCoro::Task<void> refilled = refill(entity);
    co_await refilled;
    QCoro::Task<std::optional<QString>> second = issueFromPool(entity, tag);
    if (std::optional<QString> number = co_await second)
        co_return *number;
    throw NumberPoolEmptyException(entity);
}

// Nothing is returned both when no range is usable and when the database failed, so either leads
// issueOrRefill to a refill. Only an audit conflict leaves as an exception.
QCoro::Task<std::optional<QString>> NumberPoolService::issueFromPool(QString entity, QString tag)
{
    // Read once, so that the expiry check, the issue time and the year agree. The year is that of
    // the device's local time.
    const qint64 now = m_clock().toMSecs();
    const int year = QDateTime::fromMSecsSinceEpoch(now).date().year();
    try {
        QCoro::Task<std::optional<QString>> issued =
            m_scope.appDatabase().transaction([entity, tag, now, year](SqlConnection &c) -> std::optional<QString> {
                // Of several usable ranges the oldest is used up first.
                const std::optional<SqlRow> range = c.selectFirst(
                    QStringLiteral("SELECT id, range_end, next_unused, format FROM number_pools "
                                   "WHERE entity = ? AND exhausted = 0 AND expires_at > ? AND next_unused <= range_end "
                                   "ORDER BY reserved_at, range_start LIMIT 1"),
                    {entity, now});
                if (!range)
                    return std::nullopt;
                const qint64 number = range->integer(u"next_unused");
                const QString text = NumberFormat::apply(range->text(u"format"), number, year);
                // In a range from 100 to 102, issuing 102 sets next_unused to 103 and marks the
                // range exhausted, so later queries pass it over.
                c.execute(QStringLiteral("UPDATE number_pools SET next_unused = ?, exhausted = ? WHERE id = ?"),
                          {number + 1, qint64(number >= range->integer(u"range_end") ? 1 : 0), range->text(u"id")});
                try {
                    c.execute(QStringLiteral("INSERT INTO number_pool_audit (id, entity, number, formatted, issued_at, "
                                             "used_by) VALUES (?, ?, ?, ?, ?, ?)"),
                              {newUuid(), entity, number, text, now, tagValue(tag)});
                } catch (const std::exception &e) {
                    // Thrown out of the transaction, so the range is not advanced either.
                    throw NumberPoolIssueException(entity, QString::fromUtf8(e.what()));
                }
                return text;
            });
        co_return co_await issued;
    } catch (const NumberPoolIssueException &) {
        // This handler has to stand before the general one, which would catch the conflict too,
        // log it and let the caller go on to a refill.
        throw;
    } catch (const std::exception &e) {
        logPoolWarning(u"_issueFromPool("_qs + entity + u") error: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// Returns normally after a failed request, an unusable reply or a failed insert; only a range that
// overlaps issued numbers throws.
QCoro::Task<void> NumberPoolService::refill(QString entity)
{
    HttpResponse response;
    try {
        // Read now: the client is made again whenever the sign-in changes.
        std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
        QCoro::Task<HttpResponse> sent =
            client->post(reservePath, json{{"entity", entity.toStdString()}, {"count", reserveCount}});
        response = co_await sent;
    } catch (const std::exception &e) {
        logPoolWarning(u"reserve("_qs + entity + u") failed: "_qs + QString::fromUtf8(e.what()));
        co_return;
    }
    // Status 0 needs its own test, as it would pass for one below 300.
    if (response.status == 0 || response.status >= 300) {
        logPoolWarning(u"reserve("_qs + entity + u") HTTP "_qs + QString::number(response.status));
        co_return;
    }
    const std::optional<json> body = response.json();
    if (!body || !body->is_object())
        co_return;
    const auto range = body->find("reserved_range");
    if (range == body->end() || !range->is_object())
        co_return;
    const std::optional<qint64> start = rangeBound(*range, "start");
    const std::optional<qint64> end = rangeBound(*range, "end");
    // Equal bounds are accepted: a range of a single number.
    if (!start || !end || *end < *start) {
        logPoolWarning(u"reserve("_qs + entity + u") returned malformed range: "_qs +
                       QString::fromStdString(range->dump()));
        co_return;
    }

    AppDatabase &db = m_scope.appDatabase();
    std::optional<qint64> highest;
    try {
        QCoro::Task<std::optional<qint64>> read = db.run([entity](SqlConnection &c) { return maxIssued(c, entity); });
        highest = co_await read;
    } catch (const std::exception &) {
        highest.reset();
    }
    // With 150 as the highest issued number, a range from 150 is refused and one from 151 is
    // taken. The throw stands outside the try blocks, so no handler here turns it into a log line.
    if (highest && *start <= *highest)
        throw NumberPoolCorruptedException(entity, *start, *highest);

    // Read again after the request, so the reservation time and the default validity count from
    // the reply and not from before the wait.
    const qint64 now = m_clock().toMSecs();
    const std::optional<QString> format = jsonMemberText(*body, "format");
    const std::optional<QString> reservationId = jsonMemberText(*body, "reservation_id");
    try {
        QCoro::Task<int> stored = db.rawExecute(
            QStringLiteral("INSERT INTO number_pools (id, entity, range_start, range_end, next_unused, format, "
                           "reservation_id, reserved_at, expires_at, exhausted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
            {newUuid(), entity, *start, *end, *start,
             // An empty pattern would give every document the same empty number.
             format && !format->isEmpty() ? *format : defaultFormat,
             reservationId ? SqlValue(*reservationId) : SqlValue(), now, expiryOf(*body, now)});
        co_await stored;
    } catch (const std::exception &e) {
        logPoolWarning(u"ingest("_qs + entity + u") failed (probably duplicate range): "_qs +
                       QString::fromUtf8(e.what()));
        co_return;
    }
    qInfo().noquote() << u"NumberPoolService: refilled "_qs + entity + u" with range ["_qs + QString::number(*start) +
                             u".."_qs + QString::number(*end) + u"]"_qs;
}

// Reads the audit and not the pools, so it tells what was really issued, across all ranges of the
// entity.
std::optional<qint64> NumberPoolService::maxIssued(SqlConnection &connection, const QString &entity)
{
    try {
        const std::optional<SqlRow> row = connection.selectFirst(
            QStringLiteral("SELECT MAX(number) AS mx FROM number_pool_audit WHERE entity = ?"), {entity});
        if (!row)
            return std::nullopt;
        // MAX over no rows still gives a row, holding NULL, which matches neither type below and
        // so counts as nothing issued. A number stored as text is taken only if all of it parses:
        // "150" does, "15a" does not.
        const SqlValue &mx = row->value(u"mx");
        if (const auto *integer = std::get_if<qint64>(&mx))
            return *integer;
        if (const auto *text = std::get_if<QString>(&mx)) {
            bool ok = false;
            const qint64 parsed = text->toLongLong(&ok);
            if (ok)
                return parsed;
        }
    } catch (const std::exception &) {
    }
    return std::nullopt;
}
