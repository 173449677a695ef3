#include "pull_routes.h"

#include "change_log.h"
#include "contact_statement_routes.h"
#include "tenant_state.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <map>

namespace {

using json = nlohmann::ordered_json;
using ServerApi::fieldError;
using ServerApi::text;

constexpr qint64 maxLimit = 1000;
constexpr qint64 defaultPageSize = 200;

// The paging and cursor of a list request, or the refusal of a bad one.
struct ListQuery
{
    qint64 limit = defaultPageSize;
    qint64 page = 1;
    // Unset: every record.
    QDateTime since;
    std::optional<ServerReply> refusal;
};

ListQuery readListQuery(const QString &query, qint64 defaultLimit)
{
    ListQuery q;
    q.limit = defaultLimit;
    const auto number = [&](const char *name, qint64 &out, qint64 low, qint64 high) {
        const QString value = ChangeLog::queryValue(query, QString::fromLatin1(name));
        if (value.isEmpty() || q.refusal)
            return;
        bool ok = false;
        const qint64 n = value.toLongLong(&ok);
        if (!ok || n < low || n > high)
            q.refusal = fieldError(name, "The " + std::string(name) + " must be an integer from " +
                                             std::to_string(low) + " to " + std::to_string(high) + ".");
        else
            out = n;
    };
    number("limit", q.limit, 1, maxLimit);
    number("offset", q.page, 1, std::numeric_limits<qint32>::max());
    const QString since = ChangeLog::queryValue(query, u"updated_since"_qs);
    if (!since.isEmpty() && !q.refusal) {
        q.since = ChangeLog::parseTime(since);
        if (!q.since.isValid())
            q.refusal = fieldError("updated_since", "The updated since must be a valid date.");
    }
    return q;
}

// One page of a pushed resource under listKey, with the count of every page.
ServerReply listReply(const PushStore &store, const QString &resource, const char *listKey, const QString &query,
                      qint64 defaultLimit, void (*asListed)(json &) = nullptr)
{
    const ListQuery q = readListQuery(query, defaultLimit);
    if (q.refusal)
        return *q.refusal;
    PushStore::Listing listing = store.list(resource, q.since, q.limit, q.page);
    json page = json::array();
    for (json &rec : listing.page) {
        if (asListed)
            asListed(rec);
        page.push_back(std::move(rec));
    }
    return {200, json{{listKey, std::move(page)}, {"total", listing.total}, {"limit", q.limit}, {"offset", q.page}}};
}

// A contact is listed with one "name", its English and Arabic texts as a pair: devices store
// and change it by "name_en" and "name_ar", which are the newer texts where both are kept.
void listedContact(json &contact)
{
    const auto en = contact.find("name_en");
    const auto ar = contact.find("name_ar");
    const bool givesEn = en != contact.end() && en->is_string();
    const bool givesAr = ar != contact.end() && ar->is_string();
    if (!givesEn && !givesAr)
        return;
    json name = json::object();
    if (const auto stored = contact.find("name"); stored != contact.end() && stored->is_object())
        name = *stored;
    else if (stored != contact.end() && stored->is_string())
        name["en"] = *stored;
    if (givesEn)
        name["en"] = *en;
    if (givesAr)
        name["ar"] = *ar;
    contact.erase("name_en");
    contact.erase("name_ar");
    contact["name"] = std::move(name);
}

// How a list's page is wrapped.
enum class Envelope {
    // {listKey: [...], "total", "limit", "offset"}
    plain,
    // {"data": {"vouchers": [...], "pagination": {...}}}
    vouchers,
    // {"variants": [...], "server_time", "total"}: the cursor is the server's time
    variants,
    // {listKey: [...], "total"}: every record on one page, whatever the query asks
    whole,
};

// A pulled list of one pushed resource.
struct ListRoute
{
    const char *path;
    const char *resource;
    const char *listKey;
    qint64 defaultLimit;
    Envelope envelope = Envelope::plain;
};

// Every list is paged by "offset" as a page number, also where a client asks only for the
// first page: what a client leaves unasked must still be there for it.
constexpr ListRoute listRoutes[] = {
    {"/product/list", "product", "products", defaultPageSize},
    {"/order/list", "order", "orders", defaultPageSize},
    {"/sales-return/list", "sales-return", "sales_returns", defaultPageSize},
    {"/vouchers", "vouchers", "vouchers", defaultPageSize, Envelope::vouchers},
    {"/unit/list", "unit", "units", 500},
    {"/unit/conversions", "unit/conversions", "conversions", 0, Envelope::whole},
    {"/category/list", "category", "categories", 1000},
    {"/brand/list", "brand", "brands", 500},
    {"/product-variant/list", "product-variant", "variants", defaultPageSize, Envelope::variants},
    {"/stock-take/list", "stock-take", "stock_takes", defaultPageSize},
    {"/purchase/order/list", "purchase/order", "purchase_orders", defaultPageSize},
    // Notes come under "data", as the endpoint has always sent them.
    {"/purchase/grn/list", "purchase/grn", "data", defaultPageSize},
    {"/purchase/invoice/list", "purchase/invoice", "invoices", defaultPageSize},
    {"/purchase/payment/list", "purchase/payment", "payments", defaultPageSize},
    {"/purchase-return/list", "purchase-return", "purchase_returns", defaultPageSize},
    {"/cost-centers/list", "cost-centers", "data", defaultPageSize},
    {"/currency/list", "currency", "currencies", 100},
    {"/tax-configurations", "tax-configurations", "data", defaultPageSize},
    {"/partner/list", "partner", "partners", defaultPageSize},
    {"/asset/list", "asset", "assets", 500},
    {"/hr/salary/list", "hr/salary", "salaries", 500},
    {"/hr/payroll/list", "hr/payroll", "payrolls", 500},
    {"/hr/attendance/list", "hr/attendance", "attendance", 500},
    {"/subscriptions/types", "subscriptions/types", "data", 0, Envelope::whole},
    {"/subscriptions", "subscriptions", "data", 0, Envelope::whole},
    {"/subscriptions/invoices", "subscriptions/invoices", "data", 0, Envelope::whole},
};

std::optional<qint64> referencedId(const json &record, const char *member);

// A product as the list gives it, in the shape of the products the server holds itself: a
// device sends its name and Arabic name apart and names its category and brand by id, and the
// list gives the title per language, the category and the brand as objects and the item type.
void listProductAsHeld(json &record)
{
    const json &name = ServerApi::member(record, "name");
    const json &nameAr = ServerApi::member(record, "name_ar");
    if (!record.contains("title") && name.is_string() && nameAr.is_string() && !nameAr.get<std::string>().empty())
        record["title"] = json{{"en", name}, {"ar", nameAr}};
    for (const char *link : {"category", "brand"}) {
        const std::string idMember = std::string(link) + "_id";
        if (record.contains(link) || !record.contains(idMember))
            continue;
        const std::optional<qint64> id = referencedId(record, idMember.c_str());
        record[link] = id ? json{{"id", *id}} : json();
    }
    if (!record.contains("item_type"))
        record["item_type"] = "product";
}

json pageArray(std::vector<json> records)
{
    json page = json::array();
    for (json &rec : records)
        page.push_back(std::move(rec));
    return page;
}

ServerReply routeReply(const ListRoute &route, ServerTenant &tenant, const QString &query)
{
    const QString resource = QString::fromLatin1(route.resource);
    if (route.envelope == Envelope::whole) {
        const std::vector<json> all = tenant.push.records(resource);
        const qint64 total = qint64(all.size());
        return {200, json{{route.listKey, pageArray(all)}, {"total", total}}};
    }
    const ListQuery q = readListQuery(query, route.defaultLimit);
    if (q.refusal)
        return *q.refusal;
    // The time is taken before the records are read, so a change made while the page is built
    // is at or after it and comes with the next pull.
    const QString serverTime = ChangeLog::timeText(tenant.changes.handOutTime());
    PushStore::Listing listing = tenant.push.list(resource, q.since, q.limit, q.page);
    json page = pageArray(std::move(listing.page));
    if (resource == u"product") {
        for (json &record : page)
            listProductAsHeld(record);
    }
    if (route.envelope == Envelope::vouchers) {
        const qint64 lastPage = std::max<qint64>(1, (listing.total + q.limit - 1) / q.limit);
        json pagination = {
            {"total", listing.total}, {"per_page", q.limit}, {"current_page", q.page}, {"last_page", lastPage}};
        json data = {{"vouchers", std::move(page)}, {"pagination", std::move(pagination)}};
        return {200, json{{"success", true}, {"data", std::move(data)}}};
    }
    if (route.envelope == Envelope::variants)
        return {200, json{{"variants", std::move(page)},
                          {"server_time", text(serverTime)},
                          {"total", listing.total},
                          {"limit", q.limit},
                          {"offset", q.page}}};
    return {200,
            json{{route.listKey, std::move(page)}, {"total", listing.total}, {"limit", q.limit}, {"offset", q.page}}};
}

// A record id as a reference gives it (a number or a text of digits).
std::optional<qint64> referencedId(const json &record, const char *member)
{
    const auto it = record.find(member);
    if (it == record.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_string() && ServerApi::isDecimalId(QString::fromStdString(it->get<std::string>())))
        return std::stoll(it->get<std::string>());
    return std::nullopt;
}

// The subcategories of the category the query names ("category_id", its server id), paged as
// the other lists.
ServerReply subcategoryList(const PushStore &store, const QString &query)
{
    const QString parentText = ChangeLog::queryValue(query, u"category_id"_qs);
    if (!ServerApi::isDecimalId(parentText))
        return fieldError("category_id", "The category id field is required.");
    const ListQuery q = readListQuery(query, 500);
    if (q.refusal)
        return *q.refusal;
    const qint64 parent = parentText.toLongLong();
    json page = json::array();
    qint64 total = 0;
    const qint64 first = (q.page - 1) * q.limit;
    for (json &rec : store.records(u"category"_qs)) {
        if (referencedId(rec, "parent_id") != parent)
            continue;
        if (total >= first && total < first + q.limit)
            page.push_back(std::move(rec));
        ++total;
    }
    return {200, json{{"subCategories", std::move(page)}, {"total", total}, {"limit", q.limit}, {"offset", q.page}}};
}

// The chart as nested nodes, parents before children. A node whose parent is unknown is a root;
// nodes caught in a loop of parents, which no root reaches, are listed as roots too.
json accountTree(const PushStore &store)
{
    const std::vector<json> records = store.records(u"account"_qs);
    std::map<qint64, std::size_t> byId;
    for (std::size_t i = 0; i < records.size(); ++i)
        byId[records[i].at("id").get<qint64>()] = i;
    std::map<qint64, std::vector<std::size_t>> children;
    std::vector<std::size_t> roots;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::optional<qint64> parent = referencedId(records[i], "parent_id");
        if (parent && *parent != records[i].at("id").get<qint64>() && byId.count(*parent))
            children[*parent].push_back(i);
        else
            roots.push_back(i);
    }

    json tree = json::array();
    std::vector<bool> listed(records.size(), false);
    // Deep nodes wait here for the top level, where they go after the tree that holds their parent.
    std::vector<std::size_t> tooDeep;
    const auto node = [&](auto &self, std::size_t index, int depth) -> json {
        listed[index] = true;
        json copy = records[index];
        json nested = json::array();
        const auto kids = children.find(records[index].at("id").get<qint64>());
        if (kids != children.end()) {
            for (const std::size_t child : kids->second) {
                if (listed[child])
                    continue;
                if (depth + 1 >= PullRoutes::maxTreeDepth) {
                    listed[child] = true;
                    tooDeep.push_back(child);
                    continue;
                }
                nested.push_back(self(self, child, depth + 1));
            }
        }
        copy["children"] = std::move(nested);
        return copy;
    };
    const auto addRoot = [&](std::size_t index) {
        tree.push_back(node(node, index, 0));
        while (!tooDeep.empty()) {
            const std::size_t next = tooDeep.front();
            tooDeep.erase(tooDeep.begin());
            tree.push_back(node(node, next, 0));
        }
    };
    for (const std::size_t root : roots)
        addRoot(root);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!listed[i])
            addRoot(i);
    }
    return tree;
}

json roleJson(const ServerRole &r)
{
    json modules = json::array();
    for (const QString &m : r.modules)
        modules.push_back(text(m));
    json role = {{"id", r.id}, {"name", text(r.name)}, {"modules", modules}, {"status", r.status}};
    role["updated_at"] = r.updatedAt.isValid() ? json(text(ChangeLog::timeText(r.updatedAt))) : json();
    return role;
}

bool changedSince(const ServerRole &r, const QDateTime &since)
{
    return !since.isValid() || (r.updatedAt.isValid() && r.updatedAt >= since);
}

ServerReply roleList(const ServerTenant &tenant, const QString &query)
{
    const ListQuery q = readListQuery(query, defaultPageSize);
    if (q.refusal)
        return *q.refusal;
    json page = json::array();
    qint64 total = 0;
    const qint64 first = (q.page - 1) * q.limit;
    for (const ServerRole &r : tenant.roles) {
        if (!changedSince(r, q.since))
            continue;
        if (total >= first && total < first + q.limit)
            page.push_back(roleJson(r));
        ++total;
    }
    return {200, json{{"role", std::move(page)}, {"total", total}, {"limit", q.limit}, {"offset", q.page}}};
}

// The times a unified request gives per entity: a text, or null for none (the whole entity).
struct UnifiedQuery
{
    QHash<QString, QDateTime> since;
    // The entities the request names (with a time or null).
    QSet<QString> named;
    qint64 pageSize = defaultPageSize;
    std::optional<ServerReply> refusal;

    // The time an entity is asked from; unset: the whole entity, as for an entity the request
    // does not name.
    QDateTime from(const QString &entity) const { return since.value(entity); }
};

UnifiedQuery readUnifiedQuery(const json &body)
{
    UnifiedQuery q;
    if (!body.is_object()) {
        q.refusal = {422, ServerApi::message("The given data was invalid.")};
        return q;
    }
    const auto timestamps = body.find("timestamps");
    if (timestamps != body.end() && !timestamps->is_null()) {
        if (!timestamps->is_object()) {
            q.refusal = fieldError("timestamps", "The timestamps must be an object.");
            return q;
        }
        for (auto it = timestamps->begin(); it != timestamps->end(); ++it) {
            const QString entity = QString::fromStdString(it.key());
            q.named.insert(entity);
            if (it->is_null())
                continue;
            const QDateTime at =
                it->is_string() ? ChangeLog::parseTime(QString::fromStdString(it->get<std::string>())) : QDateTime();
            if (!at.isValid()) {
                q.refusal = fieldError("timestamps." + it.key(), "The timestamps." + it.key() + " must be a date.");
                return q;
            }
            q.since.insert(entity, at);
        }
    }
    const auto pageSize = body.find("page_size");
    if (pageSize != body.end() && !pageSize->is_null()) {
        if (!pageSize->is_number_integer() || pageSize->get<qint64>() < 1 || pageSize->get<qint64>() > maxLimit) {
            q.refusal = fieldError("page_size", "The page size must be an integer from 1 to 1000.");
            return q;
        }
        q.pageSize = pageSize->get<qint64>();
    }
    return q;
}

json entityData(json items, qint64 total, qint64 pageSize, const QDateTime &newest)
{
    return json{{"items", std::move(items)},
                {"total", total},
                {"has_more", total > pageSize},
                {"max_updated_at", newest.isValid() ? json(text(ChangeLog::timeText(newest))) : json()}};
}

ServerReply unifiedPull(ServerTenant &tenant, const json &body)
{
    const UnifiedQuery q = readUnifiedQuery(body);
    if (q.refusal)
        return *q.refusal;

    json data = json::object();
    json metaTimes = json::object();
    for (const QString &resource : tenant.push.resources()) {
        const QString entity = PullRoutes::entityNameOf(resource);
        // The page's newest time is the client's cursor for the next page: it comes in that order.
        PushStore::Listing listing =
            tenant.push.list(resource, q.from(entity), q.pageSize, 1, PushStore::Order::changeTime);
        if (listing.total == 0)
            continue;
        json items = json::array();
        for (json &rec : listing.page)
            items.push_back(std::move(rec));
        data[text(entity)] = entityData(std::move(items), listing.total, q.pageSize, listing.newest);
        if (listing.newest.isValid())
            metaTimes[text(entity)] = text(ChangeLog::timeText(listing.newest));
    }

    json roles = json::array();
    QDateTime newestRole;
    for (const ServerRole &r : tenant.roles) {
        if (!changedSince(r, q.from(u"roles"_qs)))
            continue;
        if (qint64(roles.size()) < q.pageSize)
            roles.push_back(roleJson(r));
        if (r.updatedAt.isValid() && (!newestRole.isValid() || r.updatedAt > newestRole))
            newestRole = r.updatedAt;
    }
    if (!roles.empty()) {
        const qint64 total = qint64(std::count_if(tenant.roles.begin(), tenant.roles.end(), [&](const ServerRole &r) {
            return changedSince(r, q.from(u"roles"_qs));
        }));
        data["roles"] = entityData(std::move(roles), total, q.pageSize, newestRole);
    }

    // Deletions since the time the request gives the deleted record's entity.
    json deletions = json::array();
    for (const ServerChange &c : tenant.changes.changes()) {
        if (c.action != u"deleted")
            continue;
        const QDateTime from = q.from(PullRoutes::entityNameOf(c.entityType));
        if (from.isValid() && c.at < from)
            continue;
        deletions.push_back({{"entity_type", text(c.entityType)},
                             {"entity_id", c.entityId},
                             {"deleted_at", text(ChangeLog::timeText(c.at))}});
    }
    return {200, json{{"server_time", text(ChangeLog::timeText(tenant.changes.handOutTime()))},
                      {"sync_id", text(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                      {"data", std::move(data)},
                      {"deletions", std::move(deletions)},
                      {"meta", {{"timestamps", std::move(metaTimes)}}}}};
}

} // namespace

QString PullRoutes::entityNameOf(const QString &resource)
{
    // The entities the unified pull knows by a shorter name than their table's.
    static const QHash<QString, QString> shorter = {
        {u"employee_salaries"_qs, u"salaries"_qs},
        {u"attendances"_qs, u"attendance"_qs},
        {u"payrolls"_qs, u"payroll"_qs},
    };
    const QString plural = ChangeLog::entityTypeOf(resource);
    return shorter.value(plural, plural);
}

// One account's statement: the lines of its counted vouchers (`countsInStatements`) dated within "from" and
// "to" (yyyy-MM-dd, both optional), oldest first, each with the running balance; the opening
// balance is what the account's lines before "from" add up to.
static ServerReply accountStatement(const PushStore &store, qint64 accountId, const QString &query)
{
    const std::optional<json> account = store.record(u"account"_qs, accountId);
    if (!account)
        return {404, json{{"message", "Account not found"}}};
    const std::string from = ChangeLog::queryValue(query, u"from"_qs).toStdString();
    const std::string to = ChangeLog::queryValue(query, u"to"_qs).toStdString();
    const auto number = [](const json &object, const char *name) {
        const auto it = object.find(name);
        return it != object.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    const auto text = [](const json &object, const char *name) {
        const auto it = object.find(name);
        return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    struct Line
    {
        std::string date;
        json entry;
        double change;
    };
    std::vector<Line> lines;
    double opening = 0;
    for (const json &voucher : store.records(u"vouchers"_qs)) {
        if (!ContactStatementRoutes::countsInStatements(voucher))
            continue;
        const std::string day = text(voucher, "voucher_date").substr(0, 10);
        if (!to.empty() && day > to)
            continue;
        const auto items = voucher.find("voucher_items");
        if (items == voucher.end() || !items->is_array())
            continue;
        for (const json &item : *items) {
            if (!item.is_object() || item.value("account_id", json()) != json(accountId))
                continue;
            const double debit = number(item, "debit");
            const double credit = number(item, "credit");
            if (!from.empty() && day < from) {
                opening += debit - credit;
                continue;
            }
            std::string description = text(item, "description");
            if (description.empty())
                description = text(voucher, "description");
            lines.push_back({day,
                             json{{"date", day},
                                  {"voucher_number", text(voucher, "voucher_no")},
                                  {"description", description},
                                  {"debit", debit},
                                  {"credit", credit},
                                  {"balance", 0.0},
                                  {"voucher_type", text(voucher, "type")}},
                             debit - credit});
        }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.date < b.date; });
    json entries = json::array();
    double balance = opening, debits = 0, credits = 0;
    for (Line &line : lines) {
        balance += line.change;
        debits += line.entry.at("debit").get<double>();
        credits += line.entry.at("credit").get<double>();
        line.entry["balance"] = balance;
        entries.push_back(std::move(line.entry));
    }
    const json &name = account->value("name", json());
    return {200, json{{"data",
                       {{"account",
                         {{"name", name.is_object() ? name.value("en", json()) : name},
                          {"code", account->value("code", json())},
                          {"type", account->value("type", json())},
                          {"nature", account->value("nature", json())}}},
                        {"entries", std::move(entries)},
                        {"opening_balance", opening},
                        {"closing_balance", balance},
                        {"total_debit", debits},
                        {"total_credit", credits}}}}};
}

std::optional<ServerReply> PullRoutes::answer(const QByteArray &method, const QString &path, const QString &query,
                                              const json &body, ServerTenant &tenant)
{
    const bool get = method == "GET";
    if (path == u"/sync/unified-pull")
        return method == "POST" ? unifiedPull(tenant, body) : ServerApi::methodNotAllowed();
    if (path == u"/sub/category/list")
        return get ? subcategoryList(tenant.push, query) : ServerApi::methodNotAllowed();
    for (const ListRoute &route : listRoutes) {
        if (path != QLatin1StringView(route.path))
            continue;
        if (get)
            return routeReply(route, tenant, query);
        // Creations on these paths are the push's.
        if (method == "POST" && (path == u"/vouchers" || path == u"/subscriptions"))
            return std::nullopt;
        return ServerApi::methodNotAllowed();
    }
    if (path == u"/accounts/tree")
        return get ? ServerReply{200, json{{"accounts", accountTree(tenant.push)}}} : ServerApi::methodNotAllowed();
    static const QRegularExpression statementRoute(u"^/accounts/([0-9]{1,18})/statement\\z"_qs);
    if (const auto m = statementRoute.match(path); m.hasMatch())
        return get ? accountStatement(tenant.push, m.captured(1).toLongLong(), query) : ServerApi::methodNotAllowed();
    if (path == u"/role/list")
        return get ? roleList(tenant, query) : ServerApi::methodNotAllowed();
    // Creations on these paths are the push's.
    if (get && path == u"/contacts")
        return listReply(tenant.push, u"contact"_qs, "contacts", query, defaultPageSize, listedContact);
    if (get && path == u"/accounts")
        return listReply(tenant.push, u"account"_qs, "accounts", query, defaultPageSize);
    return std::nullopt;
}
