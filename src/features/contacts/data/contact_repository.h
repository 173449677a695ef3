#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The one register of customers, suppliers and employees, as the other screens read it.
class ContactRepository
{
public:
    explicit ContactRepository(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<std::optional<Contact>> getById(QString id);

    using Rows = std::function<void(const std::vector<Contact> &)>;
    using Failure = std::function<void(const QString &)>;
    // The contacts by name; a non-empty search keeps those whose name, phone or e-mail holds it
    // ("%" and "_" keep their LIKE meaning), and the type "customer", "supplier" or "employee"
    // keeps those that play that role; any other type keeps every contact.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search, std::optional<QString> type, Rows onRows,
                                         Failure onError = {});

private:
    AppScope &m_scope;
};
