#pragma once

#include "core/db/date_time.h"
#include "features/pos/providers/checkout_provider.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class AppLocalizations;
struct CartState;

// One printed line of a receipt.
struct ReceiptItem
{
    QString name;
    // Counted in the line's unit, printed as the cart shows it (3, 2.50).
    double quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;
};

// The receipt's captions, all in one of its two languages.
struct ReceiptLabels
{
    QString receipt, subtotal, tax, discount, grandTotal, paymentMethod, received, changeDue, coupon,
        customer, date, item, qty, price, total, thankYou, poweredBy, cash, card, bankTransfer;

    // The English captions for the English interface, the Arabic ones for any other.
    static ReceiptLabels fromL10n(const AppLocalizations &l10n);
    static ReceiptLabels english();
    static ReceiptLabels arabic();
};

// Everything a printed receipt shows, already resolved: printing needs neither the database nor
// the settings. An absent optional leaves its block off the page.
struct ReceiptData
{
    QString receiptNumber;
    DateTime date;
    std::optional<QString> header;
    std::vector<ReceiptItem> items;
    double subtotal = 0, totalTax = 0, totalDiscount = 0, grandTotal = 0;
    QString paymentLabel;
    std::optional<double> receivedAmount, changeAmount;
    std::optional<QString> customerName, couponCode;
    std::optional<QByteArray> logo;
    // Put after every amount with one blank; nothing when empty.
    QString currencySymbol;
    std::optional<QString> taxRegNumber, footer;
    ReceiptLabels labels;
    bool isRtl = false;
};

// What the checkout knows of a placed sale besides its cart.
struct ReceiptCartArgs
{
    QString orderId;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    // The cash handed over as entered, 0 when nothing was.
    double receivedAmount = 0;
    ReceiptLabels labels;
    bool isRtl = false;
    std::optional<QString> header, footer, taxRegNumber;
    QString currencySymbol;
    std::optional<QString> customerName;
    // Empty when the sale had none.
    QString couponCode;
    std::optional<QByteArray> logo;
};

class ReceiptBuilder
{
public:
    // The receipt of a placed sale; the cart is only read. `now` is the receipt's date; callers
    // pass the current local time.
    static ReceiptData fromCart(const CartState &cart, const ReceiptCartArgs &args, const DateTime &now);
};
