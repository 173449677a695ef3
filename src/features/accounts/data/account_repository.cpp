#include "features/accounts/data/account_repository.h"

#include "core/api/endpoints.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/cleared_text.h"
#include "core/utils/json_text.h"
#include "features/accounts/data/account_exceptions.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {
using json = nlohmann::ordered_json;

const QString kAccountEntity = QStringLiteral("account");
const QString byId = QStringLiteral("id = ?");
const QString kAccountOrder = QStringLiteral("code, name");

// A NaN or an infinity would be stored, moved into the current balance and sent as null.
void requireFiniteOpeningBalance(double value)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("The opening balance must be a number");
}

// The earliest created active account whose column (a name written here) holds the value.
QCoro::Task<std::optional<Account>> earliestActive(AppScope &scope, QString column, QString value)
{
    auto row = scope.appDatabase().run([column, value](SqlConnection &c) -> std::optional<Account> {
        std::vector<Account> found = c.select<AccountsTable>(u"active = 1 AND "_qs + column + u" = ?"_qs, {value},
                                                             QStringLiteral("created_at, rowid"), 1);
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    });
    co_return co_await row;
}

int activeSubaccounts(SqlConnection &c, const QString &id)
{
    const std::optional<SqlRow> row =
        c.selectFirst(QStringLiteral("SELECT COUNT(*) AS n FROM accounts WHERE active = 1 AND parent_id = ?"), {id});
    return row ? int(row->integer(u"n")) : 0;
}

// What both payloads end with, after the names: the account's place in the chart and its balance.
void appendClassAndBalance(json &payload, const AccountFields &f)
{
    payload["type"] = jsonString(f.type);
    payload["nature"] = jsonString(f.nature);
    payload["parent_id"] = textOrNull(f.parentId);
    payload["is_parent"] = f.isParent;
    payload["default_for"] = textOrNull(f.defaultFor);
    payload["sub_type"] = textOrNull(f.subType);
    payload["reconcile"] = f.reconcile;
    payload["deprecated"] = f.deprecated;
    payload["opening_balance"] = f.openingBalance;
}

// What the server is asked to create. An update made before the server knows the account
// rebuilds it from the new values, so the creation carries the account as it is now.
QString creationPayload(const QString &id, const AccountFields &f)
{
    const bool hasArabic = f.nameAr && !f.nameAr->isEmpty();
    json payload;
    payload["local_id"] = jsonString(id);
    payload["code"] = jsonString(f.code);
    payload["name_ar"] = jsonString(hasArabic ? *f.nameAr : f.name);
    payload["name_en"] = jsonString(f.name);
    appendClassAndBalance(payload, f);
    return compactJson(payload);
}

QString updatePayload(const QString &serverId, const AccountFields &f)
{
    json payload;
    payload["server_id"] = jsonString(serverId);
    payload["code"] = jsonString(f.code);
    payload["name"] = jsonString(f.name);
    // Every field of an edit is given: an Arabic name, a parent, a role or a sub type the user
    // emptied is cleared, not kept.
    payload["name_ar"] = textOrCleared(f.nameAr);
    appendClassAndBalance(payload, f);
    payload["parent_id"] = textOrCleared(f.parentId);
    payload["default_for"] = textOrCleared(f.defaultFor);
    payload["sub_type"] = textOrCleared(f.subType);
    return compactJson(payload);
}

// The columns a create or an update writes from the fields. A null is written as null: the
// row then holds what the server is told.
void fillFrom(AccountsCompanion &row, const AccountFields &f)
{
    row.code = f.code;
    row.name = f.name;
    row.nameAr = f.nameAr;
    row.type = f.type;
    row.nature = f.nature;
    row.parentId = f.parentId;
    row.isParent = f.isParent;
    row.defaultFor = f.defaultFor;
    row.subType = f.subType;
    row.reconcile = f.reconcile;
    row.deprecated = f.deprecated;
    row.openingBalance = f.openingBalance;
}

std::unique_ptr<QueryWatch> watchWhere(AppScope &scope, QString where, SqlArgs args, QString orderBy,
                                       AccountRepository::Rows onRows, AccountRepository::Failure onError)
{
    return scope.appDatabase().watch<std::vector<Account>>(
        {AccountsTable::sqlName()},
        [where = std::move(where), args = std::move(args), orderBy = std::move(orderBy)](SqlConnection &c) {
            return c.select<AccountsTable>(where, args, orderBy);
        },
        std::move(onRows), std::move(onError));
}

// Adds the search filter: one bound pattern over the English name, the Arabic name and the code.
void addSearch(QString &where, SqlArgs &args, const std::optional<QString> &search)
{
    if (!search || search->isEmpty())
        return;
    // "%" and "_" typed by the user keep their LIKE meaning, as in every other search here.
    where += QStringLiteral(" AND (name LIKE ? OR name_ar LIKE ? OR code LIKE ?)");
    const QString pattern = u'%' + *search + u'%';
    args.insert(args.end(), {pattern, pattern, pattern});
}
} // namespace

bool AccountRepository::hasDefaultAccountIn(SqlConnection &c, const QString &role)
{
    return c.selectFirst(QStringLiteral("SELECT 1 FROM accounts WHERE active = 1 AND default_for = ? LIMIT 1"), {role})
        .has_value();
}

QCoro::Task<std::optional<Account>> AccountRepository::getDefaultAccount(QString role)
{
    auto row = earliestActive(m_scope, QStringLiteral("default_for"), role);
    co_return co_await row;
}

QCoro::Task<std::optional<Account>> AccountRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<AccountsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> AccountRepository::watchById(QString id, Row onRow, Failure onError)
{
    return m_scope.appDatabase().watch<std::optional<Account>>(
        {AccountsTable::sqlName()},
        [id](SqlConnection &c) { return c.selectSingle<AccountsTable>(QStringLiteral("id = ?"), {id}); },
        std::move(onRow), std::move(onError));
}

QCoro::Task<std::optional<Account>> AccountRepository::getByCode(QString code)
{
    auto row = earliestActive(m_scope, QStringLiteral("code"), code);
    co_return co_await row;
}

QCoro::Task<int> AccountRepository::countChildren(QString id)
{
    auto count = m_scope.appDatabase().run([id](SqlConnection &c) { return activeSubaccounts(c, id); });
    co_return co_await count;
}

std::unique_ptr<QueryWatch> AccountRepository::watchRoots(Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id IS NULL"), {},
                      QStringLiteral("type, code, name"), std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> AccountRepository::watchRootsByType(QString type, Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id IS NULL AND type = ?"), {type}, kAccountOrder,
                      std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> AccountRepository::watchChildren(QString parentId, Rows onRows, Failure onError)
{
    return watchWhere(m_scope, QStringLiteral("active = 1 AND parent_id = ?"), {parentId}, kAccountOrder,
                      std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> AccountRepository::watchByType(QString type, std::optional<QString> search, Rows onRows,
                                                           Failure onError)
{
    QString where = QStringLiteral("active = 1 AND type = ?");
    SqlArgs args{type};
    addSearch(where, args, search);
    return watchWhere(m_scope, where, args, kAccountOrder, std::move(onRows), std::move(onError));
}

std::unique_ptr<QueryWatch> AccountRepository::watchAll(std::optional<QString> search, Rows onRows, Failure onError)
{
    QString where = QStringLiteral("active = 1");
    SqlArgs args;
    addSearch(where, args, search);
    return watchWhere(m_scope, where, args, kAccountOrder, std::move(onRows), std::move(onError));
}

QCoro::Task<QString> AccountRepository::create(AccountFields fields)
{
    requireFiniteOpeningBalance(fields.openingBalance);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    AccountsCompanion row = AccountsCompanion::insert(id, fields.code, fields.name, fields.type, fields.nature);
    fillFrom(row, fields);
    row.currentBalance = fields.openingBalance;
    row.createdAt = DateTime::now();
    QueuedChange change(QStringLiteral("/accounts"), id, kAccountEntity, QStringLiteral("POST"),
                        QStringLiteral("create"), creationPayload(id, fields));
    auto written =
        m_scope.syncQueueDao().transaction([row, change](SqlConnection &c, SyncQueueDao::Writer &queue) mutable {
            c.insert(row);
            queue.enqueue(std::move(change));
        });
    co_await written;
    co_return id;
}

QCoro::Task<void> AccountRepository::update(QString id, AccountFields fields)
{
    requireFiniteOpeningBalance(fields.openingBalance);
    auto written = m_scope.syncQueueDao().transaction([id, fields](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<Account> stored = c.selectSingle<AccountsTable>(byId, {id});
        if (!stored)
            return;
        // Before the server knows the account, the edit travels in its queued creation; while
        // that creation is on its way, what the server answers decides what the edit must be.
        if (!stored->serverId && SyncQueueDao::inFlightIn(c, kAccountEntity, id))
            throw AccountBeingSentException();
        std::optional<QueuedChange> change;
        if (stored->serverId)
            change.emplace(u"/accounts/"_qs + Endpoints::serverPathId(*stored->serverId), id, kAccountEntity,
                           QStringLiteral("PUT"), QStringLiteral("update"), updatePayload(*stored->serverId, fields));
        AccountsCompanion changes;
        fillFrom(changes, fields);
        // The opening balance is part of the current one: moving it moves the current balance
        // by as much and leaves what the vouchers posted in place. What was posted is taken out
        // first, so an account with nothing posted ends exactly at its new opening balance.
        changes.currentBalance = (stored->currentBalance - stored->openingBalance) + fields.openingBalance;
        changes.synced = false;
        c.update(changes, byId, {id});
        if (change)
            queue.enqueue(std::move(*change));
        else
            SyncQueueDao::replaceUnsentPayloadIn(c, kAccountEntity, id, QStringLiteral("create"),
                                                 creationPayload(id, fields));
    });
    co_await written;
}

QCoro::Task<void> AccountRepository::remove(QString id)
{
    auto written = m_scope.syncQueueDao().transaction([id](SqlConnection &c, SyncQueueDao::Writer &queue) {
        const std::optional<Account> stored = c.selectSingle<AccountsTable>(byId, {id});
        if (!stored)
            return;
        if (stored->isSystem)
            throw AccountIsSystemException();
        // Counted in the deleting transaction, so a child added meanwhile is not left under a
        // deleted parent.
        if (activeSubaccounts(c, id) > 0)
            throw AccountHasChildrenException();
        if (!stored->serverId && SyncQueueDao::inFlightIn(c, kAccountEntity, id))
            throw AccountBeingSentException();
        std::optional<QueuedChange> change;
        if (stored->serverId)
            change.emplace(u"/accounts/"_qs + Endpoints::serverPathId(*stored->serverId), id, kAccountEntity,
                           QStringLiteral("DELETE"), QStringLiteral("delete"),
                           compactJson(json{{"server_id", jsonString(*stored->serverId)}}));
        AccountsCompanion changes;
        changes.active = false;
        changes.synced = false;
        c.update(changes, byId, {id});
        if (change)
            queue.enqueue(std::move(*change));
        else
            // The server has not got the account yet: its creation, and anything folded into it,
            // must not bring it back after the deletion.
            SyncQueueDao::removeUnsentIn(c, kAccountEntity, id);
    });
    co_await written;
}
