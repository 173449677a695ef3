#pragma once

// A busy shop's three years of buying for the purchase benchmarks, on top of the sales of
// order_bench_data.h: more products, 2,000 suppliers, 60,000 purchase orders with 600,000 lines
// and, where a bench asks for them, 60,000 purchase invoices with 600,000 lines. Everything is
// derived from the row's number, so two runs seed the same shop.

#include "order_bench_data.h"

#include "core/db/sql_connection.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace PurchaseBenchSeed {

inline constexpr int purchaseOrders = 60'000;
inline constexpr int purchaseLines = 10;
inline constexpr int suppliers = 2'000;
inline constexpr int products = 5'000; // the sales' 500 and as many again nine times
inline constexpr int invoices = 60'000;
inline constexpr int invoiceLines = 10;
inline constexpr std::int64_t newest = 1'796'083'200;

inline QString id(char kind, int n)
{
    return OrderBenchSeed::id(kind, n);
}
inline QString supplierId(int n)
{
    return id('5', n);
}
inline QString purchaseOrderId(int n)
{
    return id('6', n);
}
inline QString invoiceId(int n)
{
    return id('9', n);
}

// The product of a purchase line: spread over every product, not following the line's number.
inline int lineProduct(int line, std::uint32_t salt)
{
    return int(OrderBenchSeed::mix(std::uint32_t(line) + salt) % std::uint32_t(products));
}

// The suppliers, "Supplier 0 Trading" to "Supplier 1999 Trading", all known to the server;
// inside the caller's transaction.
inline void seedSuppliers(SqlConnection &c)
{
    for (int s = 0; s < suppliers; ++s)
        c.execute(QStringLiteral("INSERT INTO contacts (id, server_id, name, is_supplier, synced) "
                                 "VALUES (?, ?, ?, 1, 1)"),
                  {supplierId(s), QString::number(20000 + s), QStringLiteral("Supplier %1 Trading").arg(s)});
}

// More products, the suppliers, and orders going back one every half hour, each with ten lines.
// The products beyond the sales' own vary in price, stock and reorder level, so the product
// conditions of a purchase filter pick some and leave others.
inline void seedPurchases(SqlConnection &c)
{
    c.transaction([&] {
        for (int p = OrderBenchSeed::productCount; p < products; ++p) {
            const std::uint32_t r = OrderBenchSeed::mix(std::uint32_t(p) + 0x2545f491U);
            const double price = 2 + double(r % 200) / 2.0;
            c.execute(QStringLiteral("INSERT INTO products (id, server_id, name, name_ar, selling_price, "
                                     "purchase_price, quantity, reorder_level, has_variants, synced) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
                      {OrderBenchSeed::productId(p), QString::number(5000 + p), OrderBenchSeed::productName(p, false),
                       OrderBenchSeed::productName(p, true), price, price * 0.6, double((r >> 8) % 300),
                       qint64((r >> 16) % 40), qint64((r >> 24) % 7 == 0 ? 1 : 0)});
        }
        seedSuppliers(c);
        static const char *statuses[] = {"received", "received", "received", "approved", "draft", "cancelled"};
        int line = 0;
        for (int o = 0; o < purchaseOrders; ++o) {
            const std::uint32_t r = OrderBenchSeed::mix(std::uint32_t(o) + 0x51ed27U);
            const QString orderId = purchaseOrderId(o);
            double total = 0;
            for (int l = 0; l < purchaseLines; ++l, ++line) {
                const int p = lineProduct(o * purchaseLines + l, 77U);
                const double quantity = 1 + double((r >> l) % 20);
                const double price = 3 + double(p % 50);
                total += quantity * price;
                c.execute(QStringLiteral("INSERT INTO purchase_order_items (id, purchase_order_id, product_id, "
                                         "quantity, unit_price, total) VALUES (?, ?, ?, ?, ?, ?)"),
                          {id('7', line), orderId, OrderBenchSeed::productId(p), quantity, price, quantity * price});
            }
            const qint64 date = newest - qint64(o) * 1800;
            c.execute(QStringLiteral("INSERT INTO purchase_orders (id, server_id, po_number, supplier_id, status, "
                                     "date, total_amount, synced, created_at, updated_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                      {orderId, QString::number(70000 + o),
                       QStringLiteral("PO-%1").arg(purchaseOrders - o, 5, 10, QChar(u'0')),
                       supplierId(int(r % suppliers)), QString::fromLatin1(statuses[(r >> 8) % 6]), date, total, date,
                       date});
        }
    });
    c.markTablesChanged({QStringLiteral("products"), QStringLiteral("contacts"), QStringLiteral("purchase_orders"),
                         QStringLiteral("purchase_order_items")});
}

// Invoices going back one every half hour, each with ten lines, most with the supplier's own
// number, one in fifty deleted; the seeded suppliers and products must be there.
inline void seedInvoices(SqlConnection &c)
{
    c.transaction([&] {
        static const char *statuses[] = {"paid", "paid", "paid", "partial_paid", "approved", "draft"};
        int line = 0;
        for (int i = 0; i < invoices; ++i) {
            const std::uint32_t r = OrderBenchSeed::mix(std::uint32_t(i) + 0x3c6ef372U);
            const QString invoice = invoiceId(i);
            double total = 0;
            for (int l = 0; l < invoiceLines; ++l, ++line) {
                const int p = lineProduct(i * invoiceLines + l, 991U);
                const double quantity = 1 + double((r >> l) % 20);
                const double price = 3 + double(p % 50);
                total += quantity * price;
                c.execute(QStringLiteral("INSERT INTO purchase_invoice_items (id, purchase_invoice_id, product_id, "
                                         "quantity, unit_price, total) VALUES (?, ?, ?, ?, ?, ?)"),
                          {id('b', line), invoice, OrderBenchSeed::productId(p), quantity, price, quantity * price});
            }
            const qint64 at = newest - qint64(i) * 1800;
            const QString status = QString::fromLatin1(statuses[(r >> 8) % 6]);
            const double paid = status == u"paid" ? total : status == u"partial_paid" ? total / 2 : 0;
            const SqlValue supplierNumber =
                r % 4 ? SqlValue(QStringLiteral("S-%1").arg(r % 1'000'000, 6, 10, QChar(u'0'))) : SqlValue();
            const SqlValue deleted = (r >> 20) % 50 == 0 ? SqlValue(at + 60) : SqlValue();
            c.execute(QStringLiteral("INSERT INTO purchase_invoices (id, server_id, invoice_number, "
                                     "supplier_invoice_number, supplier_id, status, invoice_date, subtotal, total, "
                                     "paid_amount, synced, created_at, deleted_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)"),
                      {invoice, QString::number(90000 + i),
                       QStringLiteral("PI-%1").arg(invoices - i, 5, 10, QChar(u'0')), supplierNumber,
                       supplierId(int(r % suppliers)), status, at, total, total, paid, at, deleted});
        }
    });
    c.markTablesChanged({QStringLiteral("purchase_invoices"), QStringLiteral("purchase_invoice_items")});
}

} // namespace PurchaseBenchSeed
