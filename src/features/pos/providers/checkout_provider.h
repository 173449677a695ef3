#pragma once

#include "accounts_table.h"
#include "contacts_table.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

enum class PaymentMethod { cash, card, bankTransfer };

// "cash", "card" or "bank_transfer": the order's stored and sent form.
QString paymentMethodName(PaymentMethod method);

// The choices of the sale being checked out, shared by the checkout sheet, the customer picker
// and the placement. Kept for the life of the process: closing the sheet resets nothing, the
// checkout itself does after a sale. Each setter tells its watchers only when the value changes.
class CheckoutSelections : public QObject
{
    Q_OBJECT

public:
    explicit CheckoutSelections(AppScope &) {}

    PaymentMethod selectedPayment() const { return m_payment; }
    // The local id of the sale's customer; none is the walk-in customer.
    const std::optional<QString> &selectedCustomerId() const { return m_customerId; }
    // That customer's name as it was when chosen, for the receipt.
    const std::optional<QString> &selectedCustomerName() const { return m_customerName; }
    const QString &couponCode() const { return m_couponCode; }
    double paidAmount() const { return m_paidAmount; }
    // The cash handed over.
    double receivedAmount() const { return m_receivedAmount; }
    bool isPlacingOrder() const { return m_placingOrder; }

    void setSelectedPayment(PaymentMethod method);
    void setSelectedCustomerId(std::optional<QString> id);
    void setSelectedCustomerName(std::optional<QString> name);
    void setCouponCode(QString code);
    void setPaidAmount(double amount);
    void setReceivedAmount(double amount);
    void setPlacingOrder(bool placing);

signals:
    void selectedPaymentChanged();
    void selectedCustomerIdChanged();
    void selectedCustomerNameChanged();
    void couponCodeChanged();
    void paidAmountChanged();
    void receivedAmountChanged();
    void placingOrderChanged();

private:
    PaymentMethod m_payment = PaymentMethod::cash;
    std::optional<QString> m_customerId;
    std::optional<QString> m_customerName;
    QString m_couponCode;
    double m_paidAmount = 0;
    double m_receivedAmount = 0;
    bool m_placingOrder = false;
};

// A value read once from the database on first use and then held for the life of the process:
// a contact or account created or renamed later is not seen until the next start.
class CheckoutLookup : public QObject
{
    Q_OBJECT

public:
    enum class Status { idle, loading, ready, failed };

    Status status() const { return m_status; }
    // The failure's text once failed.
    const QString &error() const { return m_error; }

signals:
    void changed();

protected:
    explicit CheckoutLookup(AppScope &scope) : m_scope(scope) {}
    // Starts the read on the first call; the result arrives through changed().
    QCoro::Task<void> load();
    virtual QCoro::Task<void> compute() = 0;

    AppScope &m_scope;

private:
    Status m_status = Status::idle;
    QString m_error;
    std::exception_ptr m_failure;

protected:
    void rethrowFailure() const
    {
        if (m_failure)
            std::rethrow_exception(m_failure);
    }
};

// The contact the till sells to when no customer is chosen: the first customer by name whose
// lower-cased name holds "نقدي", "cash customer" or "cash_customer"; none when no customer does.
class DefaultCashCustomer : public CheckoutLookup
{
    Q_OBJECT

public:
    explicit DefaultCashCustomer(AppScope &scope) : CheckoutLookup(scope) {}

    // Starts the read on first use; watchers follow changed().
    void read();
    // The value, read on first use; rethrows the read's failure.
    QCoro::Task<std::optional<Contact>> get();
    const std::optional<Contact> &value() const { return m_value; }

    static bool isCashCustomerName(const QString &name);

private:
    QCoro::Task<void> compute() override;
    std::optional<Contact> m_value;
};

// The account whose role is "main_cash"; none without one, and a failure when two accounts
// claim the role, so a sale is never booked to a guess.
class MainCashAccount : public CheckoutLookup
{
    Q_OBJECT

public:
    explicit MainCashAccount(AppScope &scope) : CheckoutLookup(scope) {}

    void read();
    QCoro::Task<std::optional<Account>> get();
    const std::optional<Account> &value() const { return m_value; }

private:
    QCoro::Task<void> compute() override;
    std::optional<Account> m_value;
};

// The customers the checkout's picker lists for a search, by name, followed live. A non-empty
// search, used as typed, keeps those whose name or phone holds it as a LIKE pattern ("%" and "_"
// are wildcards, ASCII letters match in either case); suppliers and employees that are not
// customers are never listed.
std::unique_ptr<QueryWatch> watchCustomerSearch(AppScope &scope, QString search,
                                                std::function<void(const std::vector<Contact> &)> onRows,
                                                std::function<void(const QString &)> onError = {});
