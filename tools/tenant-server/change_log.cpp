/*
 * Keeps the tenant's changes in one vector that only grows, and answers the sync routes from it.
 * record() numbers and dates each entry, while answer() chooses a route by its path and reads the
 * entries back. Writing and reading are tied by m_handedOut: deletions() moves it forward through
 * handOutTime(), and record() then dates later changes after it. The naming and parsing helpers
 * are static and leave this state alone.
 */
#include "change_log.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::fieldError;
using ServerApi::text;

const QString eventsPrefix = u"/sync/events-since/"_qs;

} // namespace

const ServerChange &ChangeLog::record(const QString &entityType, const QString &action, const json &entityId)
{
    return record(entityType, action, entityId, QDateTime::currentDateTimeUtc());
}

const ServerChange &ChangeLog::record(const QString &entityType, const QString &action, const json &entityId,
                                      const QDateTime &at)
{
    QDateTime time = at.toUTC();
    // Pushes the time to 1 ms past an earlier one when it would not be later. With a last change
    // at 10:00:00.500, a change given as 10:00:00.200 is dated 10:00:00.501.
    const auto after = [&time](const QDateTime &earlier) {
        if (earlier.isValid() && time <= earlier)
            time = earlier.addMSecs(1);
    };
    // Both limits are applied, in either order, because each can be the later one. The last entry
    // is enough to check, as times rise through the vector.
    if (!m_changes.empty())
        after(m_changes.back().at);
    after(m_handedOut);

    ServerChange change;
    // Must be read before the push; an empty log gives 0, so the first change gets 1.
    change.sequence = lastSequence() + 1;
    change.entityType = entityType;
    change.action = action;
    change.entityId = entityId;
    change.at = time;
    m_changes.push_back(std::move(change));
    // The reference points into the vector, so the next record() may invalidate it; copy what has
    // to last longer.
    return m_changes.back();
}

std::optional<ServerReply> ChangeLog::answer(const QByteArray &method, const QString &path, const QString &query,
                                             const QByteArray &ifNoneMatch)
{
    const bool lastChangeRoute = path == u"/sync/last-change";
    const bool deletionsRoute = path == u"/sync/deletions";
    if (!lastChangeRoute && !deletionsRoute && !path.startsWith(eventsPrefix))
        return std::nullopt;
    // Checked after the path, so a path of another route yields nothing whatever its method.
    if (method != "GET")
        return ServerApi::methodNotAllowed();
    if (lastChangeRoute)
        return lastChange(ifNoneMatch);
    if (deletionsRoute)
        return deletions(query);
    return eventsSince(path.mid(eventsPrefix.size()));
}

ServerReply ChangeLog::lastChange(const QByteArray &ifNoneMatch) const
{
    const QByteArray tag = entityTag();
    QList<QPair<QByteArray, QByteArray>> headers{{"ETag", tag}};
    // Compared as a whole, quotes included and outer blanks aside. An absent header is empty and
    // never equals the tag, which has at least its quotes and one digit.
    if (ifNoneMatch.trimmed() == tag)
        return {304, json(), headers};

    // Each entity keeps the place of its first change and the time of its newest.
    json entities = json::object();
    for (const ServerChange &c : m_changes)
        entities[text(c.entityType)] = text(timeText(c.at));
    // Null while the log is empty, when the tag is "0" in quotes and "changes" is an empty object.
    const json newest = m_changes.empty() ? json() : json(text(timeText(m_changes.back().at)));
    return {200, json{{"last_change", newest}, {"changes", entities}}, headers};
}

// Not const, because the "server_time" it returns is remembered and holds back the dates of later
// changes. An empty or absent "since" lists every deletion, while one that cannot be parsed is
// refused.
ServerReply ChangeLog::deletions(const QString &query)
{
    const QString since = queryValue(query, u"since"_qs);
    QDateTime from;
    if (!since.isEmpty()) {
        from = parseTime(since);
        if (!from.isValid())
            return fieldError("since", "The since must be a valid date.");
    }
    json deleted = json::array();
    for (const ServerChange &c : m_changes) {
        // Strictly later: a client that sends back its last "server_time" gets no deletion dated
        // at that moment again, and misses none, since later changes are dated after it.
        if (c.action == u"deleted" && (!from.isValid() || c.at > from))
            deleted.push_back({{"entity_type", text(c.entityType)}, {"entity_id", c.entityId}});
    }
    return {200, json{{"deletions", deleted}, {"server_time", text(timeText(handOutTime()))}}};
}

// Takes the latest of the clock, the last change and the time given out before. If the clock reads
// 10:00:00.000 but the last change was moved to 10:00:00.501, the result is 10:00:00.501 and the
// next change is dated 10:00:00.502 or later.
QDateTime ChangeLog::handOutTime()
{
    QDateTime serverTime = QDateTime::currentDateTimeUtc();
    if (!m_changes.empty() && m_changes.back().at > serverTime)
        serverTime = m_changes.back().at;
    if (m_handedOut.isValid() && m_handedOut > serverTime)
        serverTime = m_handedOut;
    m_handedOut = serverTime;
    return serverTime;
}

QDateTime ChangeLog::parseTime(const QString &text)
{
    // Cut to the millisecond, never rounded up: a device time in microseconds then asks from
    // the millisecond it fell in, and a change made in that millisecond comes again rather than
    // never.
    static const QRegularExpression longFraction(u"^(.*T\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\d+(.*)\\z"_qs);
    // The digits after the third are dropped and the zone suffix is joined back on:
    // "13:10:24.123987+03:00" is read as "13:10:24.123+03:00", then turned into UTC.
    const auto m = longFraction.match(text);
    const QDateTime at = QDateTime::fromString(m.hasMatch() ? m.captured(1) + m.captured(2) : text, Qt::ISODateWithMs);
    return at.isValid() ? at.toUTC() : QDateTime();
}

// The first pair with the name wins. A name without "=" gives an empty value, which callers cannot
// tell from an absent one.
QString ChangeLog::queryValue(const QString &query, const QString &name)
{
    for (const QString &pair : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(u'=');
        const QString key = equals < 0 ? pair : pair.left(equals);
        if (QUrl::fromPercentEncoding(QString(key).replace(u'+', u' ').toUtf8()) != name)
            continue;
        const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
        // Plus signs become blanks before the percent decoding; the other way round, a plus
        // decoded from "%2B" would be lost too. "a+b%2Bc" gives "a b+c".
        return QUrl::fromPercentEncoding(QString(value).replace(u'+', u' ').toUtf8());
    }
    return {};
}

ServerReply ChangeLog::eventsSince(const QString &sequence) const
{
    if (!ServerApi::isDecimalId(sequence))
        return fieldError("sequence", "The sequence must be a number.");
    json events = json::array();
    for (const ServerChange &c : changesAfter(sequence.toLongLong()))
        events.push_back({{"sequence", c.sequence},
                          {"entity_type", text(c.entityType)},
                          {"action", text(c.action)},
                          {"entity_id", c.entityId}});
    return {200, json{{"events", events}}};
}

// The span looks into the log itself and holds only until the next record(). With 5 changes, 3
// gives changes 4 and 5, 9 is cut to 5 and gives none, and a negative number gives them all.
std::span<const ServerChange> ChangeLog::changesAfter(qint64 sequence) const
{
    // Sequences run from 1 without gaps, so change n sits at index n - 1.
    const qint64 skipped = std::clamp<qint64>(sequence, 0, qint64(m_changes.size()));
    return std::span<const ServerChange>(m_changes).subspan(std::size_t(skipped));
}

// The last sequence in quotes is enough as a tag, because entries are only added and each one
// raises it.
QByteArray ChangeLog::entityTag() const
{
    return '"' + QByteArray::number(lastSequence()) + '"';
}

QString ChangeLog::timeText(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

QString ChangeLog::entityTypeOf(const QString &resource)
{
    // Resources whose records the pull knows by another name than their path gives.
    static const QHash<QString, QString> renamed = {
        {u"asset"_qs, u"fixed_assets"_qs},
        {u"grn"_qs, u"goods_received_notes"_qs},
        {u"purchase/grn"_qs, u"goods_received_notes"_qs},
        {u"purchase/payment"_qs, u"supplier_payments"_qs},
        {u"hr/salary"_qs, u"employee_salaries"_qs},
        {u"hr/attendance"_qs, u"attendances"_qs},
        {u"hr/payroll"_qs, u"payrolls"_qs},
        {u"subscriptions/types"_qs, u"subscription_types"_qs},
        {u"subscriptions"_qs, u"customer_subscriptions"_qs},
        {u"subscriptions/invoices"_qs, u"subscription_invoices"_qs},
    };
    // Looked up by the resource as given, before its separators are replaced, so the keys keep
    // their "/".
    if (const auto it = renamed.constFind(resource); it != renamed.cend())
        return it.value();

    QString name = resource;
    name.replace(u'/', u'_').replace(u'-', u'_');
    if (name.endsWith(u's'))
        return name;
    static const QString vowels = u"aeiou"_qs;
    // Only a "y" after a consonant changes: "category" gives "categories", but "survey" gives
    // "surveys". The size check keeps the index of the letter before it from going below zero.
    if (name.size() > 1 && name.endsWith(u'y') && !vowels.contains(name.at(name.size() - 2))) {
        name.chop(1);
        return name + u"ies"_qs;
    }
    return name + u's';
}
