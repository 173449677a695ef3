/*
 * Holds the choices of the sale being checked out, looks up the default customer and the main cash
 * account, and follows the customer search. A lookup moves from idle to loading and then to ready
 * or failed, and never back. The derived compute() fills m_value before load() sets ready, so a
 * reader that waits for that status finds the value in place. Views call read() and follow
 * changed(), while coroutines await get(), which also rethrows a failure.
 */
#include "features/pos/providers/checkout_provider.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"

#include <QCoroSignal>

QString paymentMethodName(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::card:
        return QStringLiteral("card");
    case PaymentMethod::bankTransfer:
        return QStringLiteral("bank_transfer");
    case PaymentMethod::cash:
        // Cash leaves the switch, so the final return covers it and also gives a value outside the
        // enumerators a defined result.
        break;
    }
    return QStringLiteral("cash");
}

namespace {
// The field is written before the signal goes out, so a handler that calls the getter reads the
// new value. Setting an equal value emits nothing.
template <class T, class Signal> void assign(CheckoutSelections *owner, T &field, T value, Signal changed)
{
    if (field == value)
        return;
    field = std::move(value);
    emit(owner->*changed)();
}
} // namespace

void CheckoutSelections::setSelectedPayment(PaymentMethod method)
{
    assign(this, m_payment, method, &CheckoutSelections::selectedPaymentChanged);
}

void CheckoutSelections::setSelectedCustomerId(std::optional<QString> id)
{
    assign(this, m_customerId, std::move(id), &CheckoutSelections::selectedCustomerIdChanged);
}

void CheckoutSelections::setSelectedCustomerName(std::optional<QString> name)
{
    assign(this, m_customerName, std::move(name), &CheckoutSelections::selectedCustomerNameChanged);
}

void CheckoutSelections::setCouponCode(QString code)
{
    assign(this, m_couponCode, std::move(code), &CheckoutSelections::couponCodeChanged);
}

void CheckoutSelections::setPaidAmount(double amount)
{
    assign(this, m_paidAmount, amount, &CheckoutSelections::paidAmountChanged);
}

void CheckoutSelections::setReceivedAmount(double amount)
{
    assign(this, m_receivedAmount, amount, &CheckoutSelections::receivedAmountChanged);
}

void CheckoutSelections::setPlacingOrder(bool placing)
{
    assign(this, m_placingOrder, placing, &CheckoutSelections::placingOrderChanged);
}

QCoro::Task<void> CheckoutLookup::load()
{
    // The status leaves idle before the first suspension, so a second caller cannot start another
    // read. Once ready or failed, a call falls through both branches and returns at once.
    if (m_status == Status::idle) {
        m_status = Status::loading;
        emit changed();
        try {
            auto computed = compute();
            co_await computed;
            m_status = Status::ready;
        } catch (const std::exception &e) {
            // Kept instead of rethrown: read() drops its task, so nobody would see the exception
            // there. A failure is final, and each later get() throws this same one without reading
            // again.
            m_failure = std::current_exception();
            m_error = QString::fromUtf8(e.what());
            m_status = Status::failed;
        }
        emit changed();
        co_return;
    }
    // Readers that come while the first read runs share its answer instead of reading again.
    while (m_status == Status::loading) {
        // changed() carries no status, so the loop checks it again after each wake-up.
        auto settled = qCoro(this, &CheckoutLookup::changed);
        co_await settled;
    }
}

void DefaultCashCustomer::read()
{
    // The task is dropped on purpose: a QCoro task starts when called and runs on without being
    // awaited.
    if (status() == Status::idle)
        load();
}

QCoro::Task<std::optional<Contact>> DefaultCashCustomer::get()
{
    auto loaded = load();
    co_await loaded;
    // Must follow the await, because the failure and m_value are settled only when load() has
    // finished.
    rethrowFailure();
    // A copy: co_return moves from what it is given, and the value is held for later readers.
    std::optional<Contact> held = m_value;
    co_return held;
}

bool DefaultCashCustomer::isCashCustomerName(const QString &name)
{
    const QString lower = name.toLower();
    return lower.contains(u"نقدي") || lower.contains(u"cash customer") || lower.contains(u"cash_customer");
}

QCoro::Task<void> DefaultCashCustomer::compute()
{
    // LIKE narrows the customers to the likely few first (it folds ASCII case, and "_" matches the
    // space as well); the exact test runs on the lower-cased name.
    auto candidates = m_scope.appDatabase().run([](SqlConnection &c) {
        return c.select<ContactsTable>(
            QStringLiteral("is_customer = 1 AND (name LIKE '%نقدي%' OR name LIKE '%cash_customer%')"), {},
            QStringLiteral("name"));
    });
    const std::vector<Contact> rows = co_await candidates;
    // "_" in LIKE stands for any one character, so "cash-customer" passes the query and is dropped
    // here. Rows come by name, so the first match wins; without one, m_value stays empty and the
    // lookup still ends as ready.
    for (const Contact &contact : rows)
        if (isCashCustomerName(contact.name)) {
            m_value = contact;
            co_return;
        }
}

void MainCashAccount::read()
{
    if (status() == Status::idle)
        load();
}

QCoro::Task<std::optional<Account>> MainCashAccount::get()
{
    auto loaded = load();
    co_await loaded;
    rethrowFailure();
    std::optional<Account> held = m_value;
    co_return held;
}

QCoro::Task<void> MainCashAccount::compute()
{
    // selectSingle fails on a second row: two accounts claiming the role is an error, not a pick.
    auto account = m_scope.appDatabase().run([](SqlConnection &c) {
        return c.selectSingle<AccountsTable>(QStringLiteral("default_for = ?"), {QStringLiteral("main_cash")});
    });
    // Assigned only when the query succeeds, so after a failure value() is still empty and get()
    // throws.
    m_value = co_await account;
}

std::unique_ptr<QueryWatch> watchCustomerSearch(AppScope &scope, QString search,
                                                std::function<void(const std::vector<Contact> &)> onRows,
                                                std::function<void(const QString &)> onError)
{
    QString where = QStringLiteral("is_customer = 1");
    SqlArgs args;
    // ?1 appears twice but is bound once: "ali" is passed as "%ali%" and tested against name and
    // phone. An empty search adds neither condition nor argument.
    if (!search.isEmpty()) {
        where += QStringLiteral(" AND (name LIKE ?1 OR phone LIKE ?1)");
        args.push_back(QStringLiteral("%") + search + QStringLiteral("%"));
    }
    // The query captures its text and arguments by copy, since it runs again after this function
    // has returned. Rows are followed only as long as the caller holds the returned watch.
    return scope.appDatabase().watch<std::vector<Contact>>(
        {ContactsTable::sqlName()},
        [where, args](SqlConnection &c) { return c.select<ContactsTable>(where, args, QStringLiteral("name")); },
        std::move(onRows), std::move(onError));
}
