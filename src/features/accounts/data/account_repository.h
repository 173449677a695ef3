#pragma once

#include "accounts_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;
class SqlConnection;

// What an account is created or updated with (every field is written; a null clears).
struct AccountFields
{
    QString code;
    QString name;
    std::optional<QString> nameAr;
    QString type;   // "asset", "liability", "equity", "revenue", "expense"
    QString nature; // "debit" or "credit"
    std::optional<QString> parentId;
    bool isParent = false;
    std::optional<QString> defaultFor;
    std::optional<QString> subType;
    bool reconcile = false;
    bool deprecated = false;
    double openingBalance = 0;
};

// The chart of accounts: look-ups, the streams of the tree and the pickers, and the writes with
// their queued changes. Holds no cache.
class AccountRepository
{
public:
    explicit AccountRepository(AppScope &scope) : m_scope(scope) {}

    // The active account playing the role, the earliest created of several; none without one.
    QCoro::Task<std::optional<Account>> getDefaultAccount(QString role);
    // Whether there is one, inside the caller's job: for a check that must hold with the writes it
    // guards.
    static bool hasDefaultAccountIn(SqlConnection &c, const QString &role);
    // Deleted accounts included.
    QCoro::Task<std::optional<Account>> getById(QString id);
    // The earliest created active account of that code.
    QCoro::Task<std::optional<Account>> getByCode(QString code);
    // Active children only.
    QCoro::Task<int> countChildren(QString id);

    using Rows = std::function<void(const std::vector<Account> &)>;
    using Failure = std::function<void(const QString &)>;
    // Active accounts, delivered again after every change of the table. A search keeps those
    // whose name, Arabic name or code holds it.
    std::unique_ptr<QueryWatch> watchRoots(Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchRootsByType(QString type, Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchChildren(QString parentId, Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchByType(QString type, std::optional<QString> search, Rows onRows,
                                            Failure onError = {});
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search, Rows onRows, Failure onError = {});
    // One account by its local id (deleted ones included), none while no row has it.
    using Row = std::function<void(const std::optional<Account> &)>;
    std::unique_ptr<QueryWatch> watchById(QString id, Row onRow, Failure onError = {});

    // Each write commits with its queued change; an opening balance that is not a finite number
    // throws std::invalid_argument before anything is written. Returns the new local id.
    QCoro::Task<QString> create(AccountFields fields);
    // Before the server knows the account, the new values replace its queued creation's. Throws
    // AccountBeingSentException while that creation is being sent. An unknown id changes nothing.
    QCoro::Task<void> update(QString id, AccountFields fields);
    // Throws AccountIsSystemException, AccountHasChildrenException or AccountBeingSentException.
    // Before the server knows the account, its unsent changes are dropped with it.
    QCoro::Task<void> remove(QString id);

private:
    AppScope &m_scope;
};
