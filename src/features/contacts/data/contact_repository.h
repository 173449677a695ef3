#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class AppScope;
class QueryWatch;

// What the form and the import give for a contact: the one name, the optional texts, the three
// roles and the balance the register keeps for it.
struct ContactFields
{
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    bool isCustomer = false;
    bool isSupplier = false;
    bool isEmployee = false;
    std::optional<QString> taxNumber;
    double balance = 0;
};

// A contact that cannot be deleted now: its creation is on its way to the server, and deleting it
// here would leave the server's copy behind with nothing to delete it by.
class ContactInFlightException : public std::runtime_error
{
public:
    ContactInFlightException()
        : std::runtime_error("This contact is being sent to the server right now; try deleting it again in a moment.")
    {
    }
};

// The one register of customers, suppliers and employees: every screen reads it here, and every
// write of the contact screens and the import goes through it. A write and its queued change
// commit in one transaction, so neither exists without the other.
class ContactRepository
{
public:
    static constexpr const char *entityType = "contact";

    explicit ContactRepository(AppScope &scope);

    QCoro::Task<std::optional<Contact>> getById(QString id);

    using Rows = std::function<void(const std::vector<Contact> &)>;
    using Failure = std::function<void(const QString &)>;
    // The contacts by name; a non-empty search keeps those whose name, phone or e-mail holds it
    // ("%" and "_" keep their LIKE meaning), and the type "customer", "supplier" or "employee"
    // keeps those that play that role; any other type keeps every contact.
    std::unique_ptr<QueryWatch> watchAll(std::optional<QString> search, std::optional<QString> type, Rows onRows,
                                         Failure onError = {});
    std::unique_ptr<QueryWatch> watchSuppliers(Rows onRows, Failure onError = {});
    std::unique_ptr<QueryWatch> watchEmployees(Rows onRows, Failure onError = {});

    // Stores a new contact and queues its creation; returns its local id.
    QCoro::Task<QString> create(ContactFields fields);
    // Writes every value given, an absent phone, e-mail, address or tax number included (it
    // clears the stored one), and sends the change: to a contact the server knows as a PUT with
    // its stored version; to one whose creation has not gone out yet folded into that creation;
    // to one whose creation is on its way as a PUT that waits for the server's id. An unknown id
    // changes nothing.
    QCoro::Task<void> update(QString id, ContactFields fields);
    // Removes the contact. One the server knows gets a queued DELETE; for one it never received,
    // the queued creation and edits go too. Throws ContactInFlightException while its creation
    // is on its way. An unknown id changes nothing.
    QCoro::Task<void> remove(QString id);

    // The queued bodies, in the server's key order.
    static QString createPayload(const ContactFields &fields);
    static QString updatePayload(const Contact &stored);

    // A stand-in clock for tests.
    void setClock(std::function<DateTime()> now) { m_now = std::move(now); }

private:
    std::unique_ptr<QueryWatch> watchWhere(QString where, Rows onRows, Failure onError);

    AppScope &m_scope;
    std::function<DateTime()> m_now;
};
