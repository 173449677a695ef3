#pragma once

#include "purchase_orders_table.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// One order line as the order form and the direct purchase invoice form hand it over. Quantity
// and price are in the chosen unit; tax and discount are amounts of the whole line.
struct PurchaseOrderItemInput
{
    QString productId;
    std::optional<QString> variantId;
    // For display only; the repository never reads it.
    std::optional<QString> variantName;
    double quantity = 0;
    double unitPrice = 0;
    double taxAmount = 0;
    double discountAmount = 0;
    std::optional<QString> unitId;
    // For display only; the repository never reads it.
    std::optional<QString> unitName;
    // Base units per chosen unit.
    std::optional<double> conversionFactor;

    // quantity × unit price + tax − discount, unrounded.
    double lineTotal() const { return quantity * unitPrice + taxAmount - discountAmount; }
};

// An order and its lines, the lines in the order the select returned them.
struct PurchaseOrderWithItems
{
    PurchaseOrder order;
    std::vector<PurchaseOrderItem> items;
};

// An order change refused by the rules: no lines, a bad quantity or price, an unknown order, a
// status the change is not allowed from. what() is the English message a screen shows;
// textForm() is "PurchaseOrderValidationException: " + the message.
class PurchaseOrderValidationException : public std::runtime_error
{
public:
    explicit PurchaseOrderValidationException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("PurchaseOrderValidationException: ") + message(); }
};

// One line of a goods received note: whole units that arrived and, of those, the units refused.
struct GrnItemInput
{
    QString productId;
    std::optional<QString> variantId;
    qint64 quantityReceived = 0;
    qint64 quantityRejected = 0;
};

// A goods received note refused: no order, no lines, bad quantities. what() is the English
// message; textForm() is "GrnServiceException: " + the message.
class GrnServiceException : public std::runtime_error
{
public:
    explicit GrnServiceException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("GrnServiceException: ") + message(); }
};
