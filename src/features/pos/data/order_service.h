#pragma once

#include "features/pos/providers/cart_provider.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

class AppScope;

// A sale naming products the server does not know yet: placing it would send local ids.
class SyncRequiredException : public std::runtime_error
{
public:
    explicit SyncRequiredException(QStringList productNames);
    const QStringList &productNames() const { return m_productNames; }

private:
    QStringList m_productNames;
};

// A line asks for more than the shelf holds; both figures in base units.
class InsufficientStockException : public std::runtime_error
{
public:
    InsufficientStockException(QString productName, double available, double requested);
    const QString &productName() const { return m_productName; }
    double available() const { return m_available; }
    double requested() const { return m_requested; }

private:
    QString m_productName;
    double m_available;
    double m_requested;
};

// The server refused the sale with a 4xx status: nothing of it is left on the device, the cart
// stays.
class ServerRejectionException : public std::runtime_error
{
public:
    ServerRejectionException(int statusCode, QString message);
    int statusCode() const { return m_statusCode; }
    const QString &message() const { return m_message; }

private:
    int m_statusCode;
    QString m_message;
};

// What checkout chose for the sale.
struct OrderSelections
{
    // "cash", "card" or "bank_transfer".
    QString paymentMethod = QStringLiteral("cash");
    // The customer's local id; none for a walk-in sale.
    std::optional<QString> customerId;
    // The applied coupon code; empty for none.
    QString couponCode;
};

// Turns the cart into an order: written first, with its stock decrements and its queue row in
// one transaction, then posted to the server when online under the row's key and settled from
// the reply (DirectPost). A sale the server did not take is booked with its receipt voucher and
// left to the queue; one it refused is taken off the device again.
class OrderService
{
public:
    // How long the post may take in all, the client's own token renewal and rate-limit replay
    // included; past it the sale goes on as an offline one, its row handed to the push.
    static constexpr std::chrono::milliseconds defaultPostDeadline{5000};

    explicit OrderService(AppScope &scope) : m_scope(scope) {}

    void setPostDeadline(std::chrono::milliseconds deadline) { m_postDeadline = deadline; }
    std::chrono::milliseconds postDeadline() const { return m_postDeadline; }

    // Returns the order's local id. Throws SyncRequiredException and InsufficientStockException
    // before anything of the order is written, the failure of the local write itself (nothing is
    // sent then), or ServerRejectionException once the refused sale has been undone.
    QCoro::Task<QString> placeOrder(CartState cart, double paidAmount, OrderSelections selections);

    // The message of a refusing reply's body: its "message", else "error", as text; the body
    // itself when it is text; nothing when there is none.
    static std::optional<QString> extractErrorMessage(const nlohmann::ordered_json &body);

private:
    AppScope &m_scope;
    std::chrono::milliseconds m_postDeadline = defaultPostDeadline;
};
