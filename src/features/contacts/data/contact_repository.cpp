#include "features/contacts/data/contact_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

QCoro::Task<std::optional<Contact>> ContactRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<ContactsTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

std::unique_ptr<QueryWatch> ContactRepository::watchAll(std::optional<QString> search, std::optional<QString> type,
                                                        Rows onRows, Failure onError)
{
    QStringList conditions;
    SqlArgs args;
    if (search && !search->isEmpty()) {
        const QString pattern = u'%' + *search + u'%';
        conditions << QStringLiteral("(name LIKE ? OR phone LIKE ? OR email LIKE ?)");
        args = {pattern, pattern, pattern};
    }
    // Only these three names become SQL text; any other type filters nothing.
    if (type == u"customer")
        conditions << QStringLiteral("is_customer = 1");
    else if (type == u"supplier")
        conditions << QStringLiteral("is_supplier = 1");
    else if (type == u"employee")
        conditions << QStringLiteral("is_employee = 1");
    const QString where = conditions.join(QStringLiteral(" AND "));
    return m_scope.appDatabase().watch<std::vector<Contact>>(
        {ContactsTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<ContactsTable>(where, args, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}
