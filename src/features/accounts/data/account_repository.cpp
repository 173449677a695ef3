#include "features/accounts/data/account_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <stdexcept>

QCoro::Task<std::optional<Account>> AccountRepository::getDefaultAccount(QString role)
{
    auto row = m_scope.appDatabase().run([role](SqlConnection &c) -> std::optional<Account> {
        std::vector<Account> found = c.select<AccountsTable>(QStringLiteral("active = 1 AND default_for = ?"), {role},
                                                             QStringLiteral("created_at, rowid"), 1);
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    });
    co_return co_await row;
}

QCoro::Task<std::optional<Account>> AccountRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<AccountsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

QCoro::Task<std::optional<Account>> AccountRepository::getByCode(QString code)
{
    auto row = m_scope.appDatabase().run([code](SqlConnection &c) -> std::optional<Account> {
        std::vector<Account> found = c.select<AccountsTable>(QStringLiteral("active = 1 AND code = ?"), {code},
                                                             QStringLiteral("created_at, rowid"), 1);
        if (found.empty())
            return std::nullopt;
        return std::move(found.front());
    });
    co_return co_await row;
}

QCoro::Task<int> AccountRepository::countChildren(QString id)
{
    auto count = m_scope.appDatabase().run([id](SqlConnection &c) {
        const std::optional<SqlRow> row = c.selectFirst(
            QStringLiteral("SELECT COUNT(*) AS n FROM accounts WHERE active = 1 AND parent_id = ?"), {id});
        return row ? int(row->integer(u"n")) : 0;
    });
    co_return co_await count;
}

namespace {

[[noreturn]] void notYet()
{
    throw std::logic_error("not built yet");
}

} // namespace

std::unique_ptr<QueryWatch> AccountRepository::watchRoots(Rows, Failure)
{
    notYet();
}

std::unique_ptr<QueryWatch> AccountRepository::watchRootsByType(QString, Rows, Failure)
{
    notYet();
}

std::unique_ptr<QueryWatch> AccountRepository::watchChildren(QString, Rows, Failure)
{
    notYet();
}

std::unique_ptr<QueryWatch> AccountRepository::watchByType(QString, std::optional<QString>, Rows, Failure)
{
    notYet();
}

std::unique_ptr<QueryWatch> AccountRepository::watchAll(std::optional<QString>, Rows, Failure)
{
    notYet();
}

QCoro::Task<QString> AccountRepository::create(AccountFields)
{
    notYet();
    co_return QString();
}

QCoro::Task<void> AccountRepository::update(QString, AccountFields)
{
    notYet();
    co_return;
}

QCoro::Task<void> AccountRepository::remove(QString)
{
    notYet();
    co_return;
}
