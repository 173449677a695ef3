/*
 * Walks the contact listing and writes each record onto the local row that already stands for it,
 * or onto a new one. A run first refreshes the server-id map and reads the unconfirmed rows, then
 * hands EntityPull an upsert that uses both. The upsert looks the id up in the staged map, then
 * tries to claim a local row, and inserts only when neither gives a row it can update. Map and
 * orphan list are told of each claim as it happens, so they must be loaded before the first page.
 */
#include "core/sync/pull/contact_pull.h"

#include "core/db/app_database.h"
#include "core/sync/pull/entity_pull.h"
#include "core/sync/pull/orphan_reclaim.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/staged_id_map.h"
#include "core/sync/pull/unconfirmed_rows.h"
#include "core/utils/strict_members.h"

#include <QDebug>
#include <QUuid>

namespace {

using json = nlohmann::ordered_json;

bool isType(const json &record, const char *type)
{
    const std::optional<QString> given = PullReaders::str(record, "type");
    return given && *given == QLatin1String(type);
}

// A contact never sent to the server that stands for the record: one attempt, by phone when the
// record has one, else by email, else by name.
std::optional<QString> orphanFor(const UnconfirmedRows &orphans, const std::optional<QString> &phone,
                                 const std::optional<QString> &email, const QString &name)
{
    // A phone that matches nothing ends the search: a record with an unknown phone and a known
    // email is not claimed by that email.
    if (phone && !phone->isEmpty())
        return orphans.match(u"phone"_qs, *phone);
    if (email && !email->isEmpty())
        return orphans.match(u"email"_qs, *email);
    if (!name.isEmpty())
        return orphans.match(u"name"_qs, name);
    return std::nullopt;
}

// Returns false, with nothing written, for a record without an id. Any other record ends in an
// update or an insert.
bool upsertContact(SqlConnection &c, const json &record, StagedIdMap &contacts, UnconfirmedRows &orphans)
{
    const std::optional<QString> serverId = PullReaders::idText(record);
    if (!serverId) {
        qWarning().noquote() << "syncContacts: skipped a record without an id";
        return false;
    }
    const QString &s = *serverId;
    auto names = PullReaders::localizedNames(record, "name");
    // A record without "name" may give its two texts apart, as devices send them.
    if (!StrictMembers::present(record, "name"))
        names = {PullReaders::str(record, "name_en"), PullReaders::str(record, "name_ar")};
    // The second text of the pair, the Arabic one, wins over the first, and contact_name comes
    // last. With name_en "Corner Shop" and an empty name_ar the name is "Corner Shop".
    const QString name = PullReaders::nonEmpty(names.second)
                             .value_or(PullReaders::nonEmpty(names.first)
                                           .value_or(PullReaders::str(record, "contact_name").value_or(QString())));
    // A text the record leaves out stays as the device has it; one it sends empty was cleared.
    const Value<std::optional<QString>> phoneGiven = PullReaders::clearableText(record, {"phone", "mobile"});
    const Value<std::optional<QString>> emailGiven = PullReaders::clearableText(record, {"email"});
    const std::optional<QString> phone = phoneGiven.value();
    const std::optional<QString> email = emailGiven.value();

    std::optional<QString> local = contacts.value(s);
    bool claimed = false;
    // The idempotency key is tried first because it belongs to one creation, while several
    // contacts may share a phone or a name.
    if (!local) {
        if ((local = OrphanReclaim::reclaimOrphanByIdempotencyKey(c, u"contacts"_qs,
                                                                  PullReaders::str(record, "idempotency_key")))) {
            qInfo().noquote() << u"syncContacts: reclaimed orphan by idempotency_key → server_id="_qs + s;
        } else if ((local = orphanFor(orphans, phone, email, name))) {
            qInfo().noquote() << u"syncContacts: reclaimed orphan phone="_qs + phone.value_or(QString()) +
                                     u" name="_qs + name + u" → server_id="_qs + s;
        }
        claimed = local.has_value();
        if (claimed)
            orphans.claimed(*local);
    }

    const DateTime now = DateTime::now();
    ContactsCompanion row;
    // A record that names no one leaves the stored name as it is.
    if (!name.isEmpty() || !local)
        row.name = name;
    row.phone = phoneGiven;
    row.email = emailGiven;
    row.address = PullReaders::clearableText(record, {"address"});
    // The type text or the flag is enough for a role, so type "customer" with is_supplier set
    // gives both. All of these are written for each record, so the server's roles replace the
    // device's.
    row.isCustomer = isType(record, "customer") || PullReaders::flag(record, "is_customer");
    row.isSupplier = isType(record, "supplier") || PullReaders::flag(record, "is_supplier");
    row.isEmployee = isType(record, "employee") || PullReaders::flag(record, "is_employee");
    row.isSystem = PullReaders::flag(record, "is_system");
    // No balance, or one that is not a number, leaves the device's balance as it is.
    if (const std::optional<double> balance = PullReaders::real(record, "balance"))
        row.balance = *balance;
    row.taxNumber = PullReaders::clearableText(record, {"tax_number", "vat_number"});
    row.version = PullReaders::integer(record, "version").value_or(1);
    row.synced = true;
    row.updatedAt = now;

    if (local) {
        // A row found through the map was found by this server id, so only a claimed row needs it
        // written.
        if (claimed)
            row.serverId = std::optional<QString>(s);
        // A claimed row is taken only while it still has no server id.
        if (c.update(row, claimed ? u"id = ? AND server_id IS NULL"_qs : u"id = ?"_qs, {*local}) > 0) {
            contacts.insert(s, *local);
            return true;
        }
    }
    // Reached when no row was found, or when the update changed none because the row was gone or
    // had gained a server id. The map is then pointed at the new row.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.id = id;
    // Set again because a record without a name leaves it unset above when a local row was found,
    // and the insert still needs a value.
    row.name = name;
    row.serverId = std::optional<QString>(s);
    row.createdAt = now;
    c.insert(row);
    contacts.insert(s, id);
    return true;
}

} // namespace

QCoro::Task<void> ContactPull::run(PullContext &ctx, PullCursor::Clock clock)
{
    QCoro::Task<void> loading = PullIdMapsLoader::refresh(ctx.db, u"contacts"_qs, ctx.maps.contacts);
    co_await loading;

    EntityPull::Declaration entity;
    entity.entity = u"contacts"_qs;
    entity.endpoint = u"/contacts"_qs;
    entity.listKey = "contacts";
    entity.pageSize = 500;
    entity.paging = EntityPull::Paging::pages;
    entity.cursor = EntityPull::Cursor::deviceTime;
    entity.table = u"contacts"_qs;
    entity.mirror = true;
    entity.ownMap = &PullIdMaps::contacts;
    // Read once for the whole run. The upsert holds a share of the list, so claims made on one
    // page are still known on the next.
    QCoro::Task<std::shared_ptr<UnconfirmedRows>> readingOrphans =
        UnconfirmedRows::read(ctx.db, u"contacts"_qs, {u"phone"_qs, u"email"_qs, u"name"_qs});
    std::shared_ptr<UnconfirmedRows> orphans = co_await readingOrphans;
    entity.upsert = [orphans](SqlConnection &c, const json &record, StagedIdMap &own) {
        return upsertContact(c, record, own, *orphans);
    };
    QCoro::Task<EntityPull::Outcome> pulling = EntityPull::run(ctx, entity, std::move(clock));
    const EntityPull::Outcome outcome = co_await pulling;
    qInfo().noquote() << u"DataSync: synced "_qs + QString::number(outcome.written) + u" contacts (delta="_qs +
                             (outcome.delta ? u"true"_qs : u"false"_qs) + u')';
}
