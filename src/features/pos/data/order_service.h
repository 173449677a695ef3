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

// The server refused the sale with a 4xx status: nothing of it was written, the cart stays.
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

// The server took the sale but this device could not write it: the sale exists (and is on its
// way back with the next pull), so the cart must be cleared rather than rung up again.
class OrderTakenByServerException : public std::runtime_error
{
public:
    OrderTakenByServerException(std::optional<QString> serverId, QString cause);
    const std::optional<QString> &serverId() const { return m_serverId; }
    const QString &cause() const { return m_cause; }

private:
    std::optional<QString> m_serverId;
    QString m_cause;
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

// Turns the cart into an order: posted to the server first when online, then written locally
// with its stock decrements in one transaction; a sale the server did not take is booked with
// its receipt voucher and queued in that same transaction.
class OrderService
{
public:
    // How long the post may take in all, the client's own token renewal and rate-limit replay
    // included; past it the sale goes on as an offline one.
    static constexpr std::chrono::milliseconds defaultPostDeadline{5000};

    explicit OrderService(AppScope &scope) : m_scope(scope) {}

    void setPostDeadline(std::chrono::milliseconds deadline) { m_postDeadline = deadline; }
    std::chrono::milliseconds postDeadline() const { return m_postDeadline; }
    // Posts given up on at their deadline that have not ended yet (each ends by its own limits).
    int postsLeftRunning() const { return *m_postsRunning; }

    // Returns the order's local id. Throws SyncRequiredException, InsufficientStockException
    // and ServerRejectionException before anything of the order is written,
    // OrderTakenByServerException when the local write failed after the server took the sale,
    // or the failure of the local write itself.
    QCoro::Task<QString> placeOrder(CartState cart, double paidAmount, OrderSelections selections);

    // The message of a refusing reply's body: its "message", else "error", as text; the body
    // itself when it is text; nothing when there is none.
    static std::optional<QString> extractErrorMessage(const nlohmann::ordered_json &body);

private:
    AppScope &m_scope;
    std::chrono::milliseconds m_postDeadline = defaultPostDeadline;
    std::shared_ptr<int> m_postsRunning = std::make_shared<int>(0);
};
