/*
 * Mirrors the server's chart of accounts into the local accounts table. The run loads the map from
 * server ids to local ids, fetches and flattens the chart, stores it record by record in one page
 * write, and then sweeps accounts missing from the reply. The map links these steps: each stored
 * account is entered in it, so a child later in the same page finds its parent's local id there.
 * The sweep must come last and only after a readable reply, because it decides by the set of ids
 * that reply listed.
 */
#include "core/sync/pull/account_pull.h"

#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/sync/pull/mirror_sweep.h"
#include "core/sync/pull/orphan_reclaim.h"
#include "core/sync/pull/page_transaction.h"
#include "core/sync/pull/pull_context.h"
#include "core/sync/pull/pull_id_maps_loader.h"
#include "core/sync/pull/pull_query.h"
#include "core/sync/pull/pull_readers.h"
#include "core/sync/pull/pull_reply.h"
#include "core/sync/pull/staged_id_map.h"

#include <QDebug>
#include <QSet>
#include <QUuid>

#include <memory>

namespace {

using json = nlohmann::ordered_json;

// The fallback list's page size: a list that fills it may leave accounts out.
constexpr int kFallbackLimit = 500;

// The id a parent link names, as the map keys it.
std::optional<QString> linkText(const json &record, const char *key)
{
    if (const std::optional<QString> id = PullReaders::idText(record, key))
        return id;
    return PullReaders::str(record, key);
}

// Finds the local row by server id in the map, then by idempotency key, then by code, and inserts
// a new row when none matches. Returns false only for a record without an id, which is skipped
// without failing the page.
bool upsertAccount(SqlConnection &c, const json &node, bool hasChildren, StagedIdMap &accounts)
{
    const std::optional<QString> serverId = PullReaders::idText(node);
    if (!serverId) {
        qWarning().noquote() << "syncAccounts: skipped an account without an id";
        return false;
    }
    const QString &s = *serverId;
    std::optional<QString> code = PullReaders::str(node, "code");
    if (!code)
        code = PullReaders::str(node, "account_code");
    const QString codeText = code.value_or(QString());

    std::optional<QString> local = accounts.value(s);
    bool claimed = false;
    if (!local) {
        // The assignment inside the condition is intended: local keeps the row found by the key,
        // and the code is tried only when the key finds nothing.
        if ((local = OrphanReclaim::reclaimOrphanByIdempotencyKey(c, u"accounts"_qs,
                                                                  PullReaders::str(node, "idempotency_key")))) {
            qInfo().noquote() << u"syncAccounts: reclaimed orphan by idempotency_key → server_id="_qs + s;
        } else if (!codeText.isEmpty()) {
            // Only rows without a server id qualify, so an account already tied to another server
            // record is not taken over because it has the same code.
            if (const std::optional<SqlRow> row = c.selectFirst(
                    QStringLiteral("SELECT id FROM accounts WHERE (server_id IS NULL OR server_id = '') AND code = ? "
                                   "LIMIT 1"),
                    {codeText})) {
                local = row->text(u"id");
                qInfo().noquote() << u"syncAccounts: reclaimed orphan code="_qs + codeText + u" → server_id="_qs + s;
            }
        }
        // Remembers that the row was matched by key or code and not through the map, so the update
        // below must also write its server id.
        claimed = local.has_value();
    }

    const auto names = PullReaders::localizedNames(node, "name");
    const std::optional<QString> localized = PullReaders::str(node, "localized_name");
    const QString name = PullReaders::nonEmpty(names.first)
                             .value_or(PullReaders::nonEmpty(names.second)
                                           .value_or(PullReaders::nonEmpty(localized).value_or(
                                               PullReaders::str(node, "account_name").value_or(codeText))));
    std::optional<QString> nameAr = PullReaders::nonEmpty(names.second);
    if (!nameAr)
        nameAr = PullReaders::nonEmpty(localized ? localized : PullReaders::str(node, "name_ar"));
    std::optional<QString> type = PullReaders::str(node, "type");
    if (!type)
        type = PullReaders::str(node, "account_type");
    const QString typeText = type.value_or(u"asset"_qs);
    const QString lowerType = typeText.toLower();
    // Without a nature from the server, the type decides, whatever its case: "Expense" gives
    // debit, "liability" gives credit, and a missing type counts as asset and so gives debit.
    const QString nature = PullReaders::str(node, "nature")
                               .value_or(lowerType == u"asset" || lowerType == u"expense" ? u"debit"_qs : u"credit"_qs);
    const std::optional<QString> parentServerId = linkText(node, "parent_id");
    // The parent's server id is turned into a local id through the map, which is why parents have
    // to be stored first. A parent the map does not hold gives a null link.
    const std::optional<QString> parent = parentServerId ? accounts.value(*parentServerId) : std::nullopt;
    const auto status = node.find("status");
    // Only a numeric 0 makes the account inactive; a missing status, or one sent as text or a
    // boolean, leaves it active.
    const bool inactive = status != node.end() && status->is_number() && status->get<double>() == 0.0;

    // What the record leaves out stays as the device has it; only a new row takes the defaults.
    AccountsCompanion row;
    row.code = codeText;
    if (PullReaders::carries(node, {"name", "localized_name", "account_name"}))
        row.name = name;
    if (PullReaders::carries(node, {"name", "localized_name", "name_ar"}))
        row.nameAr = nameAr;
    row.type = typeText;
    row.nature = nature;
    row.parentId = parent;
    row.isParent = PullReaders::flag(node, "is_parent") || hasChildren;
    row.isSystem = PullReaders::flag(node, "is_system");
    // The empty text is how the server holds a role or a sub type the user cleared.
    row.defaultFor = PullReaders::nonEmpty(PullReaders::str(node, "default_for"));
    row.subType = PullReaders::nonEmpty(PullReaders::str(node, "sub_type"));
    row.reconcile = PullReaders::flag(node, "reconcile");
    row.deprecated = PullReaders::flag(node, "deprecated");
    if (PullReaders::carries(node, {"opening_balance"}))
        row.openingBalance = PullReaders::real(node, "opening_balance").value_or(0.0);
    row.active = !inactive;
    row.synced = true;
    // Kept apart from the row because an insert always takes it, while an update takes it only
    // under the condition below.
    const double balance = PullReaders::real(node, "current_balance").value_or(0.0);

    if (local) {
        const std::optional<SqlRow> current =
            c.selectFirst(QStringLiteral("SELECT synced FROM accounts WHERE id = ?"), {*local});
        // The map may name a row that is no longer in the table; control then falls through to the
        // insert, which gives the account a new local id.
        if (current) {
            // An account changed on this device and not sent yet keeps the balance it has.
            if (current->integer(u"synced") != 0 && PullReaders::carries(node, {"current_balance"}))
                row.currentBalance = balance;
            if (claimed)
                row.serverId = std::optional<QString>(s);
            c.update(row, QStringLiteral("id = ?"), {*local});
            accounts.insert(s, *local);
            return true;
        }
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.id = id;
    row.serverId = std::optional<QString>(s);
    // An insert sets both names even when the record carries none, so a new account may be named
    // by its code.
    row.name = name;
    row.nameAr = nameAr;
    row.currentBalance = balance;
    row.createdAt = DateTime::now();
    c.insert(row);
    accounts.insert(s, id);
    return true;
}

} // namespace

// Recurses depth first, handing each node's id down as its children's parent. Account 1 holding 2,
// which holds 3, comes out as 1, then 2 with parent 1, then 3 with parent 2.
void AccountPull::flattenAccountTree(const std::vector<json> &nodes, std::vector<Node> &out, const json *parentId)
{
    for (const json &node : nodes) {
        if (!node.is_object())
            continue;
        Node flat;
        flat.record = node;
        std::vector<json> children;
        if (const auto it = flat.record.find("children"); it != flat.record.end() && it->is_array()) {
            children = std::move(*it).get<std::vector<json>>();
            flat.record.erase("children");
        }
        flat.hasChildren = !children.empty();
        // Nesting overrides any "parent_id" the node carries. Top-level nodes keep their own,
        // which is how the flat fallback list keeps its links.
        if (parentId)
            flat.record["parent_id"] = *parentId;
        // Copied before the record is moved into out, since the recursion still needs it; a node
        // without an id hands down null.
        const json id = flat.record.contains("id") ? flat.record["id"] : json();
        out.push_back(std::move(flat));
        if (!children.empty())
            flattenAccountTree(children, out, &id);
    }
}

QCoro::Task<void> AccountPull::run(PullContext &ctx)
{
    QCoro::Task<void> loading = PullIdMapsLoader::refresh(ctx.db, u"accounts"_qs, ctx.maps.accounts);
    co_await loading;

    HttpResponse response;
    bool fallback = false;
    try {
        QCoro::Task<HttpResponse> tree = ctx.client->get(u"/accounts/tree"_qs);
        response = co_await tree;
    } catch (const HttpError &) {
        // Only a flag is set here because C++ does not allow co_await inside a catch handler; the
        // second request follows after it.
        fallback = true;
    }
    if (fallback) {
        const QString path =
            PullQuery::path(u"/accounts"_qs, {{u"limit"_qs, QString::number(kFallbackLimit)}, {u"offset"_qs, u"1"_qs}});
        QCoro::Task<HttpResponse> list = ctx.client->get(path);
        response = co_await list;
    }

    const std::optional<json> reply = PullReply::object(response);
    if (!reply) {
        qWarning().noquote() << "DataSync: accounts reply is not a JSON object; nothing stored";
        co_return;
    }
    // Leaving here or above also skips the sweep, so a reply that cannot be read removes no
    // accounts.
    const std::optional<std::vector<json>> records = PullReply::records(*reply, "accounts");
    if (!records) {
        qWarning().noquote() << "DataSync: accounts reply holds no list; nothing stored";
        co_return;
    }
    std::vector<Node> flat;
    flattenAccountTree(*records, flat);

    QSet<QString> listed;
    std::vector<json> page;
    page.reserve(flat.size());
    for (Node &node : flat) {
        // The id must be read before the record is moved into the page below.
        listed.insert(PullReaders::idText(node.record).value_or(u"null"_qs));
        // The children themselves were taken out (a copy of each subtree in every ancestor would
        // grow with the square of the depth); a list of one stands for "it had some".
        if (node.hasChildren)
            node.record["children"] = json::array({true});
        page.push_back(std::move(node.record));
    }
    PageTransaction::Options write;
    write.table = u"accounts"_qs;
    QCoro::Task<int> writing = PageTransaction::write(
        ctx.db, std::move(page), ctx.maps.accounts,
        [](SqlConnection &c, const json &record, StagedIdMap &own) {
            const auto children = record.find("children");
            return upsertAccount(c, record, children != record.end() && children->is_array() && !children->empty(),
                                 own);
        },
        write);
    const int written = co_await writing;

    int removed = 0;
    // With the fallback, 500 records skip the sweep and 499 allow it; a tree reply is swept
    // whatever its size.
    if (fallback && records->size() >= size_t(kFallbackLimit)) {
        qInfo().noquote() << "DataSync: the fallback account list filled its page; no account removed";
    } else {
        QCoro::Task<int> sweeping =
            MirrorSweep::run(ctx.db, u"accounts"_qs, std::move(listed), u"is_system = 1"_qs, ctx.maps.accounts);
        removed = co_await sweeping;
    }
    qInfo().noquote() << u"DataSync: synced "_qs + QString::number(written) + u" accounts ("_qs +
                             QString::number(removed) + u" removed)"_qs;
}
