/*
 * Compares the server's lists with the local tables and reports each difference with a category,
 * cause, suggested fix and severity. A scan reads the queue and archive keys, fetches the server
 * pages entity by entity, then classifies each entity on the database's worker, adds rejected
 * rows, counts and sorts. Server trouble does not end it: a tracker shared by the steps marks the
 * report partial. Rows are moved into the divergences to spare copies, while the id indexes hold
 * only views of text kept elsewhere, so the order of steps inside scanEntity matters.
 */
#include "features/reconcile/data/divergence_scanner.h"

#include "core/api/http_client.h"
#include "core/api/http_error.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/database_error.h"
#include "core/db/sql_connection.h"
#include "core/db/table_info.h"
#include "core/utils/canonical_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Server trouble marks the scan partial; the first reason is the one the report keeps.
struct PartialTracker
{
    bool partial = false;
    std::optional<QString> reason;

    void flag(const QString &why)
    {
        partial = true;
        if (!reason)
            reason = why;
    }
};

const QHash<QString, QStringList> &aliases()
{
    // Local column names, each with the server names that may stand in for it, in order of
    // preference. For total_amount the server's total is tried before its amount.
    static const QHash<QString, QStringList> table = {
        {"code", {"product_code"}},
        {"active", {"status", "is_active"}},
        {"selling_price", {"price"}},
        {"purchase_price", {"cost"}},
        {"payment_method", {"payment_type"}},
        {"total_amount", {"total", "amount"}},
        {"total", {"total_amount", "amount"}},
        {"tax_amount", {"tax"}},
        {"paid_amount", {"paid"}},
        {"voucher_date", {"date"}},
        {"invoice_date", {"date"}},
        {"order_date", {"date"}},
        {"payment_date", {"date"}},
        {"return_date", {"date"}},
        {"current_balance", {"balance"}},
        {"opening_balance", {"initial_balance"}},
    };
    return table;
}

// Only null and empty text are blank; 0 and false are values, so they do not give way to an alias.
bool isBlank(const nlohmann::ordered_json &value)
{
    return value.is_null() || (value.is_string() && value.get_ref<const std::string &>().empty());
}

// The pointer leads into the row and holds only while the row is neither changed nor moved.
const nlohmann::ordered_json *member(const DivergenceRow &row, const std::string &key)
{
    const auto found = row.find(key);
    return found == row.end() ? nullptr : &*found;
}

// The same by a name kept as text, without making the name into bytes for each row.
const nlohmann::ordered_json *memberNamed(const DivergenceRow &row, const QString &name)
{
    for (auto entry = row.begin(); entry != row.end(); ++entry)
        if (QAnyStringView::equal(QUtf8StringView(entry.key()), QStringView(name)))
            return &*entry;
    return nullptr;
}

// A compared column with its keys in a server row, made once per entity rather than per row.
struct ComparedColumn
{
    QString name;
    std::string key;
    std::vector<std::string> aliasKeys;

    explicit ComparedColumn(const QString &column) : name(column), key(column.toStdString())
    {
        // A column without aliases gets an empty list from value(), leaving only its own key.
        for (const QString &alias : aliases().value(column))
            aliasKeys.push_back(alias.toStdString());
    }
};

// The server's value standing for the column: its own unless null or empty text, else the first
// alias's that is neither; none when no key holds a value, which reads as empty text.
const nlohmann::ordered_json *effectiveValue(const DivergenceRow &server, const ComparedColumn &column)
{
    // For total_amount, a row with total_amount null, total "" and amount 5 gives the 5. An own
    // value of 0 is returned as it is.
    const nlohmann::ordered_json *own = member(server, column.key);
    if (own && !isBlank(*own))
        return own;
    for (const std::string &alias : column.aliasKeys)
        if (const nlohmann::ordered_json *value = member(server, alias); value && !isBlank(*value))
            return value;
    return nullptr;
}

// No value reads as empty text, which the comparisons take as the server having nothing to say.
QString canonOf(const nlohmann::ordered_json *server, const QString &column)
{
    return server ? CanonicalText::of(*server, column) : QString();
}

// Whether a local value and a server value certainly give the same canonical text, told without
// making either text: most paired rows agree, and a scan compares millions of values.
bool sameCanon(const SqlValue &local, const nlohmann::ordered_json &server)
{
    // Whole numbers below the first second a timestamp column may hold read as their digits on
    // either side, whether kept as an integer or a real.
    const auto plainWhole = [](double real, qint64 whole) {
        return real == double(whole) && whole > -CanonicalText::firstSeconds && whole < CanonicalText::firstSeconds;
    };
    // A false answer means not certain rather than different: localDifferences then makes both
    // canonical texts and compares those.
    if (const auto *text = std::get_if<QString>(&local))
        return server.is_string() &&
               QAnyStringView::equal(QStringView(*text), QUtf8StringView(server.get_ref<const std::string &>()));
    if (const auto *n = std::get_if<qint64>(&local)) {
        if (server.is_boolean())
            return *n == (server.get<bool>() ? 1 : 0);
        // Asked before is_number_integer, which is true for unsigned numbers as well. The sign is
        // tested before the cast, since -1 as an unsigned 64-bit number is 18446744073709551615
        // and could equal a real server value.
        if (server.is_number_unsigned())
            return *n >= 0 && std::uint64_t(*n) == server.get<std::uint64_t>();
        if (server.is_number_integer())
            return *n == server.get<qint64>();
        if (server.is_number_float())
            return plainWhole(server.get<double>(), *n);
        return false;
    }
    if (const auto *d = std::get_if<double>(&local)) {
        if (server.is_number_float())
            return *d == server.get<double>();
        // Unsigned numbers, which is how the JSON parser keeps whole numbers without a minus sign,
        // are left to the canonical texts.
        if (server.is_number_integer() && !server.is_number_unsigned())
            return plainWhole(*d, server.get<qint64>());
        return false;
    }
    // A local null or any other kind of value ends here and goes the longer way.
    return false;
}

// One compared column of a local row read from its table, at its place in the row.
struct LocalColumn
{
    ComparedColumn column;
    // The place in the SELECT list that scanEntity builds, not the column's place in the table.
    int at;
};

// Compares one local row with its server row, column by column, and returns the columns that
// differ. An empty result means the row is in sync.
std::vector<FieldDifference> localDifferences(const SqlRow &local, const DivergenceRow &server,
                                              const std::vector<LocalColumn> &columns)
{
    std::vector<FieldDifference> found;
    for (const LocalColumn &compared : columns) {
        const nlohmann::ordered_json *remoteValue = effectiveValue(server, compared.column);
        // An empty server text is no difference, whatever the device holds.
        if (!remoteValue)
            continue;
        const SqlValue &localValue = local.at(compared.at);
        if (sameCanon(localValue, *remoteValue))
            continue;
        QString localText = CanonicalText::of(localValue, compared.column.name);
        QString remote = CanonicalText::of(*remoteValue, compared.column.name);
        // A server value that is not blank may still have an empty canonical text, so the rule
        // about empty server text is applied again here. Local "x" against "" is no difference;
        // local "" against "x" is one.
        if (localText == remote || (remote.isEmpty() && !localText.isEmpty()))
            continue;
        found.push_back({compared.column.name, std::move(localText), std::move(remote)});
    }
    return found;
}

// The verdict on one row, kept together so that callers of fill state category, cause, fix and
// severity in one place.
struct Made
{
    DivergenceCategory category;
    DivergenceCause cause;
    DivergenceFixAction fix;
    DivergenceSeverity severity;
};

// The title is left to be made from the kept row when a card or the report asks for it.
void fill(Divergence &divergence, const EntitySpec &entityRule, const Made &made, const QString &id,
          std::optional<SqlRow> localRow, std::optional<QString> localUuid = {},
          std::vector<FieldDifference> fieldDiff = {}, std::optional<DivergenceRow> serverRow = {})
{
    divergence.entity = entityRule.entity;
    divergence.id = id;
    divergence.localUuid = std::move(localUuid);
    // The local row is preferred, then the server row, then an empty object. This must come before
    // the moves below, which leave both arguments without their contents.
    if (entityRule.subtitle) {
        if (localRow)
            divergence.subtitle = entityRule.subtitle(*localRow);
        else if (serverRow)
            divergence.subtitle = entityRule.subtitle(*serverRow);
        else
            divergence.subtitle = entityRule.subtitle(DivergenceRow::object());
    }
    divergence.category = made.category;
    divergence.cause = made.cause;
    divergence.suggestedFix = made.fix;
    divergence.severity = made.severity;
    divergence.fieldDiff = std::move(fieldDiff);
    divergence.serverRow = std::move(serverRow);
    divergence.localRow = std::move(localRow);
}

// The first place of each id among a list of ids (empty ones left out), for the few hundred
// thousand server ids of one entity. Open addressing over the ids' hashes and places only: the
// texts stay where the rows keep them, and a look-up compares a text only when the hashes agree.
class FirstPlaceIndex
{
public:
    // Keeps a reference to the list, not a copy: the vector must outlive the index, and the text
    // its views point at must stay in place.
    explicit FirstPlaceIndex(const std::vector<QStringView> &ids) : m_ids(ids)
    {
        std::size_t capacity = 16;
        // Room for one and a half times the ids, rounded up to a power of two, so empty slots
        // remain and the probing loops below come to an end. For 1000 ids the need is 1500 and the
        // capacity 2048.
        while (capacity < ids.size() + ids.size() / 2)
            capacity *= 2;
        m_slots.assign(capacity, Slot{});
        // Masking stands in for a remainder, which works only because the capacity is a power of
        // two: 2048 gives the mask 2047.
        m_mask = capacity - 1;
    }

    // The first place holding the same id as place, or -1 when place is the first (it is kept).
    int firstOf(int place)
    {
        // Looks up and inserts in one walk. Places must be asked in rising order for the answer to
        // be the lowest: for x, y, x the calls with 0, 1 and 2 return -1, -1 and 0.
        const QStringView id = m_ids[std::size_t(place)];
        const std::uint32_t hash = hashOf(id);
        // On a taken slot the walk goes to the next one and wraps at the end: with 16 slots, 15 is
        // followed by 0.
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Slot &slot = m_slots[at];
            // Slots are never emptied again, so a free one proves the id was not met before.
            if (slot.place < 0) {
                slot = {hash, place};
                ++m_size;
                return -1;
            }
            if (slot.hash == hash && m_ids[std::size_t(slot.place)] == id)
                return slot.place;
        }
    }

    // The first place of id, or -1.
    int find(QStringView id) const
    {
        // Must hash and step exactly as firstOf does, or ids kept there would not be found. It
        // adds nothing, so an unknown id stays unknown.
        const std::uint32_t hash = hashOf(id);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Slot &slot = m_slots[at];
            if (slot.place < 0)
                return -1;
            if (slot.hash == hash && m_ids[std::size_t(slot.place)] == id)
                return slot.place;
        }
    }

    // The distinct ids kept.
    int size() const { return m_size; }

private:
    struct Slot
    {
        std::uint32_t hash = 0;
        int place = -1;
    };

    // Seeded as QHash is, so a server cannot choose ids that all fall on one slot.
    static std::uint32_t hashOf(QStringView id) { return std::uint32_t(qHash(id, QHashSeed::globalSeed())); }

    const std::vector<QStringView> &m_ids;
    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    int m_size = 0;
};

using EntityScan = DivergenceScanner::EntityScan;

// Gives an empty list for a refused name, a failed query or a table that does not exist;
// scanEntity takes that as a table without server_id and leaves the entity out.
QStringList columnsOf(SqlConnection &conn, const QString &table)
{
    try {
        QStringList names;
        for (const SqlRow &row : conn.select(u"PRAGMA table_info("_qs + checkedIdentifier(table) + u')'))
            names << row.text(u"name");
        return names;
    } catch (const std::exception &) {
        return {};
    }
}

// Pairs one entity's local rows with its server rows by server id and makes at most one divergence
// per row. Rows are sorted into duplicates, rows without a server id and first rows; each set is
// handled once, and a row may be moved away only after its last use.
std::optional<EntityScan> scanEntity(SqlConnection &conn, const EntitySpec &entityRule,
                                     const std::vector<DivergenceRow> &serverRows, const QSet<QString> &queueKeys,
                                     const QSet<QString> &archiveKeys)
{
    const QStringList columns = columnsOf(conn, entityRule.table);
    // Without this column no pairing is possible; the empty result keeps the entity's rows out of
    // the totals too.
    if (!columns.contains(u"server_id"_qs))
        return std::nullopt;
    QStringList compare;
    // Fields the table does not have are dropped, as naming one in the SELECT would fail the whole
    // query.
    for (const QString &field : entityRule.fields)
        if (columns.contains(field))
            compare << field;
    QStringList read;
    // id and server_id come first, and a field that names one of them again is not read twice. A
    // table without id is still read; idAt is then -1.
    for (const QString &name : QStringList{u"id"_qs, u"server_id"_qs} + compare)
        if (columns.contains(name) && !read.contains(name))
            read << name;
    QStringList quoted;
    for (const QString &name : read)
        quoted << checkedIdentifier(name);
    QString sql = u"SELECT "_qs + quoted.join(u", "_qs) + u" FROM "_qs + checkedIdentifier(entityRule.table);
    // Newest first, so the first row of a repeated server id, the one compared with the server, is
    // the latest edit. Without the column the order is whatever SQLite returns.
    if (columns.contains(u"updated_at"_qs))
        sql += u" ORDER BY \"updated_at\" DESC"_qs;
    // Not const: each row that shows a difference moves into it, so the scan frees only the rows
    // in sync.
    SqlRows rows = conn.select(sql);

    EntityScan scan;
    scan.localRows = qint64(rows.size());
    std::vector<LocalColumn> compared;
    // The index is found for each column, because read holds everything in compare.
    for (const QString &column : compare)
        compared.push_back({ComparedColumn(column), int(read.indexOf(column))});
    const int serverIdAt = int(read.indexOf(u"server_id"_qs));
    const int idAt = int(read.indexOf(u"id"_qs));
    // Each row's server id as a view of the text the row holds; an id kept as a number is made
    // into text once, here. The views stay valid while the rows live, moved or not.
    std::vector<QStringView> localIdViews(rows.size());
    // The vector may grow and move its strings while views of them are held; a QString's
    // characters live apart from the object, so the views still point at them.
    std::vector<QString> madeIds;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A null id leaves the view empty, the same as an empty text, and both land among the rows
        // without a server id.
        const SqlValue &serverValue = rows[i].at(serverIdAt);
        if (const auto *text = std::get_if<QString>(&serverValue))
            localIdViews[i] = *text;
        else if (!isNull(serverValue))
            localIdViews[i] = madeIds.emplace_back(sqlValueText(serverValue));
    }
    FirstPlaceIndex byServerId(localIdViews);
    // The first row of each server id, in reading order.
    std::vector<int> localOrder;
    localOrder.reserve(rows.size());
    // The rows of each server id met more than once, by its first row, in the order the second
    // was met.
    QHash<int, std::vector<int>> duplicates;
    std::vector<int> duplicateOrder;
    std::vector<int> withoutServerId;
    for (int i = 0; i < int(rows.size()); ++i) {
        if (localIdViews[std::size_t(i)].isEmpty()) {
            withoutServerId.push_back(i);
            continue;
        }
        // For server ids A, B, A, A, localOrder becomes 0, 1 and the group of row 0 becomes 0, 2,
        // 3. Row 0 stays in localOrder and is compared with the server like a row without copies.
        const int first = byServerId.firstOf(i);
        if (first < 0) {
            localOrder.push_back(i);
            continue;
        }
        auto &group = duplicates[first];
        // The first row joins its group only when a second turns up, so single rows cost no entry,
        // and it stands at the front, where the merge loop starts past it.
        if (group.empty()) {
            group.push_back(first);
            duplicateOrder.push_back(first);
        }
        group.push_back(i);
    }

    const qint64 serverCount = qint64(serverRows.size());
    const qint64 localIds = qint64(byServerId.size());
    // A server count that is an exact multiple of 100 while the device knows over a fifth more ids
    // suggests a list cut short. With 200 server rows, 250 local ids raise the suspicion and 230
    // do not; with 201 rows no number does.
    const bool capped = serverCount > 0 && serverCount % 100 == 0 && double(localIds) > double(serverCount) * 1.2;
    if (capped)
        scan.capSuspicion = QStringLiteral("possible pagination cap on \"%1\" (local=%2 vs server=%3)")
                                .arg(entityRule.entity)
                                .arg(localIds)
                                .arg(serverCount);

    // Sized once and not resized afterwards. Rows in which no id is found keep an empty view and
    // take no further part, though they do count in serverRows.
    std::vector<QString> serverIds(serverRows.size());
    std::vector<QStringView> serverIdViews(serverRows.size());
    for (std::size_t i = 0; i < serverRows.size(); ++i)
        if (std::optional<QString> id = DivergenceScanner::pickServerId(serverRows[i], entityRule.serverIdKeys)) {
            serverIds[i] = std::move(*id);
            serverIdViews[i] = serverIds[i];
        }
    FirstPlaceIndex serverIndex(serverIdViews);
    // The first server row of each id, in list order, and whether a local row holds its id.
    std::vector<int> serverOrder;
    std::vector<bool> heldLocally(serverRows.size(), false);
    // The empty test comes first, so empty ids never enter the index. Of several server rows with
    // one id, only the first is compared.
    for (int i = 0; i < int(serverRows.size()); ++i)
        if (!serverIdViews[std::size_t(i)].isEmpty() && serverIndex.firstOf(i) < 0)
            serverOrder.push_back(i);
    // Copies the id out of the row, since the callers move the row into a divergence right after.
    const auto serverIdOf = [&](const SqlRow &row) {
        const SqlValue &serverValue = row.at(serverIdAt);
        const auto *text = std::get_if<QString>(&serverValue);
        return text ? *text : sqlValueText(serverValue);
    };

    const auto idOf = [idAt](const SqlRow &row) {
        if (idAt < 0)
            return QString();
        const SqlValue &id = row.at(idAt);
        return isNull(id) ? QString() : sqlValueText(id);
    };
    // Every local row and every row only the server has gives one divergence at most. They are
    // made side by side in one block that the report's pointers share: a scan of a few hundred
    // thousand differences would otherwise allocate each on its own.
    std::vector<Divergence> built;
    // A starting size, not a bound: 100 local rows and 130 server ids reserve 130, but if none of
    // them pair, 230 are made and the block grows. For that reason no pointer into it is taken
    // before the end.
    built.reserve(rows.size() + std::size_t(std::max(0, serverIndex.size() - byServerId.size())));

    for (int firstRow : duplicateOrder) {
        const std::vector<int> &group = duplicates[firstRow];
        const QString serverId = serverIdOf(rows[std::size_t(firstRow)]);
        // Starts at 1 because the first row of the group is kept; three copies of one id give two
        // divergences.
        for (std::size_t k = 1; k < group.size(); ++k) {
            SqlRow &row = rows[std::size_t(group[k])];
            // Taken before the call: the row is moved in the same argument list, and the order in
            // which arguments are evaluated is not fixed.
            QString localId = idOf(row);
            fill(built.emplace_back(), entityRule,
                 {DivergenceCategory::duplicateLocal, DivergenceCause::orphanClaimDuplicate,
                  DivergenceFixAction::mergeDuplicates, DivergenceSeverity::safe},
                 serverId, std::move(row), std::move(localId));
        }
    }

    for (int i : withoutServerId) {
        SqlRow &row = rows[i];
        const QString localId = idOf(row);
        // The look-ups below match only if this key has the type:id form that keysOf makes from
        // the queue and archive tables.
        const QString key = queueKey(entityRule.entity, localId);
        // The verdict for a row neither queued nor archived: no sign of a waiting push, so sending
        // it again needs the user's word.
        Made made{DivergenceCategory::unsyncedLocal, DivergenceCause::pushResponseMissingServerId,
                  DivergenceFixAction::pushToServer, DivergenceSeverity::needsConfirm};
        // The queue is asked first: a row found in both tables counts as a pending push, which may
        // be re-sent without confirmation.
        if (queueKeys.contains(key)) {
            made.cause = DivergenceCause::pendingPush;
            made.severity = DivergenceSeverity::safe;
        } else if (archiveKeys.contains(key)) {
            // The severity stays needsConfirm; it is the manual fix that makes the reconciler skip
            // the row.
            made.cause = DivergenceCause::fkNeverResolved;
            made.fix = DivergenceFixAction::manual;
        }
        // With no server id, the local id serves both as the divergence's id and as its localUuid.
        fill(built.emplace_back(), entityRule, made, localId, std::move(row), localId);
    }

    for (int at : localOrder) {
        SqlRow &row = rows[std::size_t(at)];
        const int server = serverIndex.find(localIdViews[std::size_t(at)]);
        // The server list has no such id. If the list looks cut short, the row may simply lie
        // beyond the cut, so the cause is given as unknown rather than as a deletion on the
        // server.
        if (server < 0) {
            const QString serverId = serverIdOf(row);
            QString localId = idOf(row);
            fill(built.emplace_back(), entityRule,
                 {DivergenceCategory::onlyLocal,
                  capped ? DivergenceCause::unknown : DivergenceCause::serverDeletedMissedLocally,
                  DivergenceFixAction::manual, DivergenceSeverity::manual},
                 serverId, std::move(row), std::move(localId));
            continue;
        }
        // Set for rows in sync as well as for differing ones, so the last loop does not report
        // them as known to the server alone.
        heldLocally[std::size_t(server)] = true;
        const DivergenceRow &serverRow = serverRows[std::size_t(server)];
        std::vector<FieldDifference> diff = localDifferences(row, serverRow, compared);
        // A row in sync is not moved; it stays in rows and is freed with them.
        if (diff.empty()) {
            ++scan.inSync;
            continue;
        }
        const QString &serverId = serverIds[std::size_t(server)];
        QString localId = idOf(row);
        fill(built.emplace_back(), entityRule,
             {DivergenceCategory::modifiedDiffers, DivergenceCause::concurrentEdit,
              DivergenceFixAction::overwriteFromServer, DivergenceSeverity::needsConfirm},
             serverId, std::move(row), std::move(localId), std::move(diff), serverRow);
    }
    for (int at : serverOrder) {
        if (heldLocally[std::size_t(at)])
            continue;
        fill(built.emplace_back(), entityRule,
             {DivergenceCategory::onlyServer, DivergenceCause::missingFromPull, DivergenceFixAction::pullFromServer,
              DivergenceSeverity::safe},
             serverIds[std::size_t(at)], std::nullopt, std::nullopt, {}, serverRows[std::size_t(at)]);
    }
    // An entity mostly in sync would otherwise keep room for all its rows as long as the report
    // lives. It must happen before the pointers are made, because shrinking moves the elements.
    if (built.capacity() > 2 * built.size())
        built.shrink_to_fit();
    const auto block = std::make_shared<const std::vector<Divergence>>(std::move(built));
    scan.divergences.reserve(block->size());
    // Each pointer shares ownership of the block while pointing at one element, so a single
    // divergence held elsewhere keeps the whole entity's block alive.
    for (const Divergence &divergence : *block)
        scan.divergences.emplace_back(block, &divergence);
    scan.serverRows = serverCount;
    return scan;
}

// Rows the server refused for good; any trouble (no such table or column, an id that is not
// text) ends the entity's list where it stands.
void scanRejected(SqlConnection &conn, const EntitySpec &entityRule, std::vector<DivergencePtr> &into)
{
    try {
        const SqlRows rows = conn.select(u"SELECT id, server_id, rejected_at, rejection_reason FROM "_qs +
                                         checkedIdentifier(entityRule.table) + u" WHERE rejected_at IS NOT NULL"_qs);
        for (const SqlRow &row : rows) {
            const auto *localId = std::get_if<QString>(&row.value(u"id"));
            if (!localId)
                return;
            const SqlValue &serverValue = row.value(u"server_id");
            const QString serverId = isNull(serverValue) ? QString() : sqlValueText(serverValue);
            // Made on its own, outside the shared block, and in addition to whatever scanEntity
            // said of the same row; a rejected row can therefore appear twice in the report.
            auto rejected = std::make_shared<Divergence>();
            // The id falls back to the local id when the server gave none. No local row is
            // attached, so the subtitle is made from an empty object.
            fill(*rejected, entityRule,
                 {DivergenceCategory::onlyLocal, DivergenceCause::concurrentEdit, DivergenceFixAction::rollbackRejected,
                  DivergenceSeverity::needsConfirm},
                 serverId.isEmpty() ? *localId : serverId, std::nullopt, *localId);
            into.push_back(std::move(rejected));
        }
    } catch (const std::exception &) {
    }
}

// Collects type:id keys from a table that has both columns. The table name goes into the statement
// unchecked, so callers must pass a fixed name, as scan does.
QSet<QString> keysOf(SqlConnection &conn, const char *table)
{
    QSet<QString> keys;
    for (const SqlRow &row : conn.select(u"SELECT entity_type, entity_id FROM "_qs + QString::fromLatin1(table))) {
        const auto text = [&](QStringView column) {
            const SqlValue &value = row.value(column);
            // A null becomes the word null, so the row still gives a key rather than an error.
            return isNull(value) ? u"null"_qs : sqlValueText(value);
        };
        keys.insert(text(u"entity_type") + u':' + text(u"entity_id"));
    }
    return keys;
}

// The pointers lead into the list, which must outlive them and not grow meanwhile. Elements that
// are not objects are passed over.
std::vector<nlohmann::ordered_json *> objectsOf(nlohmann::ordered_json &list)
{
    std::vector<nlohmann::ordered_json *> objects;
    for (nlohmann::ordered_json &element : list)
        if (element.is_object())
            objects.push_back(&element);
    return objects;
}

// The list in a body under key, directly or inside an object "data"; only its objects.
std::optional<std::vector<nlohmann::ordered_json *>> findListByKey(nlohmann::ordered_json &body, const std::string &key)
{
    nlohmann::ordered_json *list = nullptr;
    // With the key orders, both {"orders": [...]} and {"data": {"orders": [...]}} are found. A
    // direct key that holds something other than a list does not stop the look inside data.
    if (const auto direct = body.find(key); direct != body.end() && direct->is_array())
        list = &*direct;
    else if (const auto data = body.find("data"); data != body.end() && data->is_object())
        if (const auto inner = data->find(key); inner != data->end() && inner->is_array())
            list = &*inner;
    // No list differs from an empty one: the first makes the caller flag the response, the second
    // is a page without rows.
    if (!list)
        return std::nullopt;
    return objectsOf(*list);
}

// The rows are moved out of the page they came in: a page is read once and dropped.
int ingestRows(const std::vector<nlohmann::ordered_json *> &elements, const EntitySpec &entityRule,
               QSet<QString> &seen, std::vector<DivergenceRow> &into)
{
    // Counts only rows with an id not seen on this or an earlier page; fetchEntity decides by this
    // number whether to ask for more.
    int added = 0;
    for (nlohmann::ordered_json *element : elements) {
        const std::optional<QString> id = DivergenceScanner::pickServerId(*element, entityRule.serverIdKeys);
        if (!id || seen.contains(*id))
            continue;
        seen.insert(*id);
        into.push_back(std::move(*element));
        ++added;
    }
    return added;
}

// Gathers one entity's server rows page by page. Trouble is flagged and ends the fetch, but rows
// already gathered stay in the caller's list and are compared. The references must outlive the
// task, which scan ensures by awaiting it at once.
QCoro::Task<void> fetchEntity(std::shared_ptr<HttpClient> client, const EntitySpec &entityRule,
                              std::chrono::milliseconds limit, PartialTracker &tracker,
                              std::vector<DivergenceRow> &rows)
{
    const std::optional<LegacyEndpoint> endpoint = legacyEndpointOf(entityRule.entity);
    if (!endpoint)
        co_return;
    const QString &entity = entityRule.entity;
    QSet<QString> seen;
    try {
        // The offset sent counts pages from 1, not rows: the first request asks for offset 1, the
        // second for offset 2.
        for (int page = 0, offset = 1;; ++page, ++offset) {
            if (page >= DivergenceScanner::maxPages) {
                // The number in the message is rows, pages times page size.
                tracker.flag(QStringLiteral("%1: hit max-pages cap (%2) — result may be truncated")
                                 .arg(entity)
                                 .arg(DivergenceScanner::maxPages * DivergenceScanner::pageSize));
                co_return;
            }
            HttpRequest request = HttpRequest::get(
                QStringLiteral("%1?limit=%2&offset=%3").arg(endpoint->path).arg(DivergenceScanner::pageSize).arg(offset));
            // The limit holds for each page by itself, not for the entity as a whole.
            request.deadline = limit;
            request.receiveTimeout = limit;
            auto replied = client->send(std::move(request));
            const HttpResponse reply = co_await replied;
            if (reply.status <= 0 || reply.status >= 300) {
                tracker.flag(QStringLiteral("%1: HTTP %2").arg(entity).arg(reply.status));
                co_return;
            }
            std::optional<nlohmann::ordered_json> body = reply.json();
            int added = 0;
            if (body && body->is_object()) {
                std::optional<std::vector<nlohmann::ordered_json *>> list;
                // The keys are tried in their listed order and the first that leads to a list
                // wins.
                for (const QString &key : endpoint->listKeys)
                    if ((list = findListByKey(*body, key.toStdString())))
                        break;
                if (!list) {
                    // Only the names of the top-level keys go into the reason, not their values.
                    QStringList shape;
                    for (const auto &[key, _] : body->items())
                        shape << QString::fromStdString(key);
                    tracker.flag(QStringLiteral("%1: no list found under keys [%2] — response shape: %3")
                                     .arg(entity, endpoint->listKeys.join(u", "_qs), shape.join(u',')));
                    co_return;
                }
                added = ingestRows(*list, entityRule, seen, rows);
            } else if (body && body->is_array()) {
                added = ingestRows(objectsOf(*body), entityRule, seen, rows);
            } else {
                tracker.flag(entity + u": unexpected response shape"_qs);
                co_return;
            }
            // Fewer new rows than a full page means the list is at its end. Since repeats are not
            // counted, a server that sends the same page again also ends the loop here, with 0
            // added.
            if (added < DivergenceScanner::pageSize)
                co_return;
        }
    } catch (const HttpError &error) {
        // An error that carries a response is worded like a bad status above; without one it is
        // reported as a network error, by its kind when it has no message.
        if (error.response() && error.statusCode() > 0) {
            tracker.flag(QStringLiteral("%1: HTTP %2").arg(entity).arg(error.statusCode()));
        } else {
            const QString message = QString::fromUtf8(error.what());
            tracker.flag(u"network error fetching "_qs + entity + u": "_qs +
                         (message.isEmpty() ? QString::fromLatin1(HttpError::kindName(error.kind())) : message));
        }
    } catch (const std::exception &error) {
        tracker.flag(u"unexpected error fetching "_qs + entity + u": "_qs + QString::fromUtf8(error.what()));
    }
}

// The higher the rank, the earlier in the report: manual, then needsConfirm, then safe.
int severityRank(DivergenceSeverity severity)
{
    switch (severity) {
    case DivergenceSeverity::manual:
        return 3;
    case DivergenceSeverity::needsConfirm:
        return 2;
    case DivergenceSeverity::safe:
        return 1;
    }
    return 0;
}

} // namespace

DivergenceScanner::DivergenceScanner(AppScope &scope) : m_scope(scope) {}

std::optional<DivergenceScanner::EntityScan> DivergenceScanner::classifyEntity(SqlConnection &conn, const EntitySpec &entityRule,
                                                                               const std::vector<DivergenceRow> &serverRows,
                                                                               const QSet<QString> &queueKeys,
                                                                               const QSet<QString> &archiveKeys)
{
    return scanEntity(conn, entityRule, serverRows, queueKeys, archiveKeys);
}

// Goes through the keys in order and returns the first usable id as text. With keys server_id and
// id, the row {"server_id": null, "id": 42} gives "42".
std::optional<QString> DivergenceScanner::pickServerId(const DivergenceRow &row, const QStringList &keys)
{
    if (!row.is_object())
        return std::nullopt;
    for (const QString &key : keys) {
        const nlohmann::ordered_json *value = memberNamed(row, key);
        if (!value || value->is_null())
            continue;
        QString text;
        if (value->is_string())
            text = QString::fromStdString(value->get_ref<const std::string &>());
        else if (value->is_number_unsigned())
            text = QString::number(value->get<std::uint64_t>());
        else if (value->is_number_integer())
            text = QString::number(value->get<qint64>());
        else if (value->is_number_float())
            text = CanonicalText::of(*value, key);
        else if (value->is_primitive())
            text = QString::fromStdString(value->dump());
        else
            continue;
        // Empty text and the word null count as no id and let the next key answer.
        if (!text.isEmpty() && text != u"null")
            return text;
    }
    return std::nullopt;
}

QString DivergenceScanner::effectiveCanon(const DivergenceRow &server, const QString &column)
{
    return canonOf(effectiveValue(server, ComparedColumn(column)), column);
}

// The same rule as localDifferences for two JSON rows. Aliases are applied to the server side
// only; the local row is read by the column's own name.
std::vector<FieldDifference> DivergenceScanner::fieldDiff(const DivergenceRow &local, const DivergenceRow &server,
                                                          const QStringList &columns)
{
    std::vector<FieldDifference> found;
    for (const QString &name : columns) {
        const ComparedColumn column(name);
        QString localText = canonOf(member(local, column.key), name);
        QString remote = canonOf(effectiveValue(server, column), name);
        if (localText == remote || (remote.isEmpty() && !localText.isEmpty()))
            continue;
        found.push_back({name, std::move(localText), std::move(remote)});
    }
    return found;
}

QCoro::Task<DivergenceReport> DivergenceScanner::scan()
{
    const DateTime startedAt = m_clock();
    PartialTracker tracker;
    AppDatabase &db = m_scope.appDatabase();
    // Both key sets are read in one database job, before the first request goes out.
    auto keysRead = db.run([](SqlConnection &conn) {
        return std::pair{keysOf(conn, "sync_queue"), keysOf(conn, "sync_archive")};
    });
    const auto [queueKeys, archiveKeys] = co_await keysRead;

    // All lists first, before any table is read.
    const std::vector<EntitySpec> &entityRules = entitySpecs();
    // Position i here belongs to entityRules[i] through both loops.
    std::vector<std::vector<DivergenceRow>> serverState(entityRules.size());
    std::shared_ptr<HttpClient> client = m_scope.tenantHttpClient();
    // One entity after another, so the tracker's reason comes from the first in the list that had
    // trouble.
    for (std::size_t i = 0; i < entityRules.size(); ++i) {
        auto fetched = fetchEntity(client, entityRules[i], m_pageLimit, tracker, serverState[i]);
        co_await fetched;
    }

    DivergenceReport report;
    DivergenceSummary &summary = report.summary;
    summary.generatedAt = startedAt;
    // Each category gets an entry of 0, so the summary names those without divergences too; the
    // counting below relies on the entries being there.
    for (DivergenceCategory category : allDivergenceCategories)
        summary.byCategory.emplace_back(category, 0);
    std::vector<DivergencePtr> &found = report.divergences;
    for (std::size_t i = 0; i < entityRules.size(); ++i) {
        // Classified on the database's worker, so a long list never holds up the window.
        auto classified = db.run([&entityRule = entityRules[i], &rows = serverState[i], &queueKeys = queueKeys, &archiveKeys = archiveKeys](SqlConnection &conn) {
            std::optional<EntityScan> scan = scanEntity(conn, entityRule, rows, queueKeys, archiveKeys);
            // Twenty thousand rows take a while to free: not on the window's thread.
            std::vector<DivergenceRow>().swap(rows);
            return scan;
        });
        std::optional<EntityScan> scan = co_await classified;
        if (!scan)
            continue;
        // A suspected cut makes the whole report partial, though no request failed.
        if (scan->capSuspicion)
            tracker.flag(*scan->capSuspicion);
        summary.inSyncCount += scan->inSync;
        summary.totalLocalRows += scan->localRows;
        summary.totalServerRows += scan->serverRows;
        found.insert(found.end(), std::make_move_iterator(scan->divergences.begin()),
                     std::make_move_iterator(scan->divergences.end()));
    }
    // Counted and sorted on the worker too: a scan of a few hundred thousand rows sorts long.
    auto finished = db.run([&entityRules, &report, &tracker](SqlConnection &conn) {
        DivergenceSummary &summary = report.summary;
        std::vector<DivergencePtr> &found = report.divergences;
        for (const EntitySpec &entityRule : entityRules)
            scanRejected(conn, entityRule, found);
        for (const DivergencePtr &divergence : found) {
            for (auto &[category, count] : summary.byCategory)
                if (category == divergence->category)
                    ++count;
            // Entities are listed in the order first met, since the counting runs before the sort.
            auto entity = std::find_if(summary.byEntity.begin(), summary.byEntity.end(),
                                       [&](const auto &entry) { return entry.first == divergence->entity; });
            if (entity == summary.byEntity.end())
                summary.byEntity.emplace_back(divergence->entity, 1);
            else
                ++entity->second;
            if (divergence->severity == DivergenceSeverity::safe)
                ++summary.safeAutoFixable;
        }
        summary.divergenceCount = qint64(found.size());
        // Read only now, after the fetches and each entity's cap check have had their chance to
        // flag trouble.
        summary.partial = tracker.partial;
        summary.partialReason = tracker.reason;
        // Sorted by severity, then by entity name; the stable sort keeps the order of
        // classification among equals, so within one entity and severity, duplicates stay ahead of
        // rows only the server has.
        std::stable_sort(found.begin(), found.end(), [](const DivergencePtr &a, const DivergencePtr &b) {
            const int rankA = severityRank(a->severity), rankB = severityRank(b->severity);
            if (rankA != rankB)
                return rankA > rankB;
            return a->entity < b->entity;
        });
        return true;
    });
    co_await finished;
    // Microseconds are cut down to whole milliseconds: 1999 become 1. The time spans the fetches
    // as well as the database work.
    summary.scanDuration = std::chrono::milliseconds((m_clock().micros() - startedAt.micros()) / 1000);
    co_return report;
}
