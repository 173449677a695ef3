#pragma once

#include "orders_table.h"
#include "products_table.h"
#include "purchase_invoices_table.h"
#include "purchase_orders_table.h"
#include "vouchers_table.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// One row of a supplier's purchases: a purchase order, a purchase invoice, or a purchase
// voucher that no listed invoice already stands for.
struct ContactPurchaseEntry
{
    enum class Source { purchaseOrder, purchaseInvoice, voucher };

    Source source = Source::purchaseOrder;
    QString id;
    QString number;
    QString status;
    double amount = 0;
    DateTime date;

    // An invoice or a voucher booking one: shown as an invoice and narrowed by invoice ids.
    bool invoiceLike() const { return source != Source::purchaseOrder; }
    bool fromJournal() const { return source == Source::voucher; }
    // The route that opens the row's document.
    QString routeName() const;
};

// The purchase documents of a supplier that hold a chosen product.
struct ContactPurchaseIds
{
    QSet<QString> invIds;
    QSet<QString> poIds;
    bool operator==(const ContactPurchaseIds &) const = default;
};

// What a contact's detail shows besides its statement: the customer's orders, the supplier's
// purchases in one time line, the documents that hold a chosen product, and the products to
// choose from.
class ContactDocumentsRepository
{
public:
    // The newest documents of each kind the purchases time line reads.
    static constexpr int purchaseOrderLimit = 100;
    static constexpr int purchaseInvoiceLimit = 100;
    static constexpr int voucherLimit = 200;
    static constexpr int productPickLimit = 200;

    explicit ContactDocumentsRepository(AppScope &scope) : m_scope(scope) {}

    // Every order of the customer, newest first.
    QCoro::Task<std::vector<Order>> getOrdersForContact(QString contactId);
    // The customer's orders holding one of the products; none (no filter) for an empty list.
    QCoro::Task<std::optional<QSet<QString>>> orderIdsWithProducts(QString contactId, QStringList productIds);
    // The supplier's purchase orders and invoices holding one of the products; none for an
    // empty list.
    QCoro::Task<std::optional<ContactPurchaseIds>> purchaseIdsWithProducts(QString contactId,
                                                                           QStringList productIds);

    using PurchaseRows = std::function<void(const std::vector<ContactPurchaseEntry> &)>;
    using Failure = std::function<void(const QString &)>;
    // The supplier's purchase time line, again after every committed write to its tables; its
    // vouchers are those a statement counts (CountedVouchers::statements). The three kinds are
    // read together, so nothing is shown until all three have been read.
    std::unique_ptr<QueryWatch> watchPurchases(QString contactId, PurchaseRows onRows, Failure onError = {});

    // The time line from the rows read: purchase orders, invoices, then the purchase vouchers
    // whose description names none of the invoices, newest date first.
    static std::vector<ContactPurchaseEntry> combinePurchases(const std::vector<PurchaseOrder> &orders,
                                                              const std::vector<PurchaseInvoice> &invoices,
                                                              const std::vector<Voucher> &vouchers);
    static bool isPurchaseVoucher(const Voucher &voucher);

    // Products by name whose name or code holds the text (any case, "%" and "_" keep their
    // LIKE meaning); every product for an empty text; at most productPickLimit.
    QCoro::Task<std::vector<Product>> searchProducts(QString text);
    // The product's name; none when no product has the id.
    QCoro::Task<std::optional<QString>> productName(QString productId);

private:
    AppScope &m_scope;
};
