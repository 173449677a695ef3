#pragma once

// A shop's year of sales for the order benchmarks: products with varied English and Arabic
// names, customers, and orders with their lines, spread over statuses, sources, payment methods,
// coupons and sync states, written in one transaction. Everything is derived from the row's
// number, so two runs seed the same shop.

#include "core/db/app_database.h"
#include "core/db/sql_connection.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

struct OrderBenchData
{
    int orders = 0;
    int lines = 0;
    int products = 0;
    int customers = 0;
    // A word of the (English) names of one product in twenty-five, lower-cased: the product-name
    // filter the benchmarks time.
    QString productWord;
    // How many orders have at least one line whose product name holds productWord.
    int ordersWithProductWord = 0;
    // The newest order's creation time (unix seconds); orders go back one every ten minutes, or
    // at the spacing the seed was given.
    std::int64_t newestCreatedAt = 0;
};

namespace OrderBenchSeed {

inline constexpr int defaultOrders = 50000;
inline constexpr int defaultLinesPerOrder = 3;
inline constexpr int productCount = 500;
inline constexpr int customerCount = 400;
// 2026-12-01 00:00 UTC.
inline constexpr std::int64_t newestAt = 1796083200;

// Ids in the form of the device's version 4 UUIDs, numbered.
inline QString id(char kind, int n)
{
    return QStringLiteral("%1a000000-0000-4000-8000-%2")
        .arg(QChar::fromLatin1(kind))
        .arg(n, 12, 10, QLatin1Char('0'));
}
inline QString orderId(int n) { return id('0', n); }
inline QString productId(int n) { return id('1', n); }
inline QString customerId(int n) { return id('2', n); }

// A small deterministic mix, so the spread of statuses and names does not follow the row number.
inline std::uint32_t mix(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Product n's name: a word and a kind, with the Arabic name beside it in name_ar; every
// 25th word is "Saffron" / "زعفران", so productWord matches one product in twenty-five.
inline QString productName(int n, bool arabic)
{
    static const std::array<const char *, 25> words = {
        "Saffron", "Cardamom", "Olive",  "Date",     "Almond", "Honey",   "Mint",   "Lemon", "Rose",
        "Sesame",  "Pistachio", "Fig",   "Cinnamon", "Walnut", "Orange",  "Coffee", "Cocoa", "Vanilla",
        "Apricot", "Ginger",   "Coconut", "Cumin",   "Thyme",  "Hazelnut", "Barley"};
    static const std::array<const char *, 25> wordsAr = {
        "زعفران", "هيل",   "زيتون",  "تمر",   "لوز",   "عسل",  "نعناع", "ليمون", "ورد",
        "سمسم",   "فستق",  "تين",    "قرفة",  "جوز",   "برتقال", "قهوة", "كاكاو", "فانيليا",
        "مشمش",   "زنجبيل", "جوز هند", "كمون", "زعتر",  "بندق",  "شعير"};
    static const std::array<const char *, 20> kinds = {
        "Tea 250g",    "Cake",        "Biscuits",   "Juice 1L",   "Spread",     "Oil 500ml",  "Syrup",
        "Soap",        "Candle",      "Jam",        "Ice Cream",  "Cookies",    "Bread",      "Paste",
        "Powder 100g", "Chocolate",   "Yoghurt",    "Drink Can",  "Granola",    "Gift Box"};
    static const std::array<const char *, 20> kindsAr = {
        "شاي ٢٥٠غ", "كعكة",   "بسكويت", "عصير ١ل", "دهن",      "زيت ٥٠٠مل", "شراب",
        "صابون",    "شمعة",   "مربى",   "آيس كريم", "كوكيز",   "خبز",       "معجون",
        "بودرة ١٠٠غ", "شوكولاتة", "لبن",  "علبة مشروب", "جرانولا", "علبة هدايا"};
    const int word = n % 25;
    const int kind = (n / 25) % 20;
    if (arabic)
        return QString::fromUtf8(kindsAr[size_t(kind)]) + u' ' + QString::fromUtf8(wordsAr[size_t(word)]);
    return QString::fromLatin1(words[size_t(word)]) + u' ' + QString::fromLatin1(kinds[size_t(kind)]);
}

inline constexpr int defaultSpacingSeconds = 600;

// Seeds the shop into an empty database, inside one transaction on the worker.
inline OrderBenchData seed(SqlConnection &c, int orders = defaultOrders, int linesPerOrder = defaultLinesPerOrder,
                           int spacingSeconds = defaultSpacingSeconds)
{
    static const std::array<const char *, 10> statuses = {"completed", "completed", "completed", "completed",
                                                          "completed", "pending",   "confirmed", "delivered",
                                                          "cancelled", "refunded"};
    static const std::array<const char *, 4> sources = {"pos", "pos", "pos_mobile", "online_store"};
    static const std::array<const char *, 3> methods = {"cash", "card", "bank_transfer"};
    static const std::array<const char *, 6> firstNames = {"Ahmed", "Sara", "Omar", "Layla", "Youssef", "Mona"};
    static const std::array<const char *, 6> firstNamesAr = {"أحمد", "سارة", "عمر", "ليلى", "يوسف", "منى"};
    static const std::array<const char *, 5> familyNames = {"Haddad", "Khalil", "Nasser", "Saleh", "Mansour"};

    OrderBenchData data;
    data.productWord = QStringLiteral("saffron");
    data.newestCreatedAt = newestAt;
    c.transaction([&] {
        for (int p = 0; p < productCount; ++p) {
            const double price = 2.5 + double(mix(std::uint32_t(p)) % 400) / 4.0;
            c.execute(QStringLiteral("INSERT INTO products (id, server_id, name, name_ar, code, selling_price, "
                                     "purchase_price, quantity, synced) VALUES (?, ?, ?, ?, ?, ?, ?, 1000, 1)"),
                      {productId(p), QString::number(5000 + p), productName(p, false), productName(p, true),
                       QStringLiteral("SKU-%1").arg(p, 5, 10, QLatin1Char('0')), price, price * 0.6});
        }
        for (int k = 0; k < customerCount; ++k) {
            const bool arabic = k % 2 == 1;
            const QString first = arabic ? QString::fromUtf8(firstNamesAr[size_t(k % 6)])
                                         : QString::fromLatin1(firstNames[size_t(k % 6)]);
            c.execute(QStringLiteral("INSERT INTO contacts (id, server_id, name, phone, is_customer, synced) "
                                     "VALUES (?, ?, ?, ?, 1, 1)"),
                      {customerId(k), QString::number(9000 + k),
                       first + u' ' + QString::fromLatin1(familyNames[size_t((k / 6) % 5)]) + u' ' +
                           QString::number(k),
                       QStringLiteral("05%1").arg(10000000 + k)});
        }
        int line = 0;
        for (int o = 0; o < orders; ++o) {
            const std::uint32_t r = mix(std::uint32_t(o) + 0x9e3779b9U);
            const QString oid = orderId(o);
            const qint64 createdAt = newestAt - qint64(o) * spacingSeconds;
            const bool hasWord = [&] {
                for (int l = 0; l < linesPerOrder; ++l)
                    if (int(mix(std::uint32_t(o * linesPerOrder + l)) % productCount) % 25 == 0)
                        return true;
                return false;
            }();
            data.ordersWithProductWord += hasWord ? 1 : 0;
            double amount = 0;
            for (int l = 0; l < linesPerOrder; ++l, ++line) {
                const int p = int(mix(std::uint32_t(o * linesPerOrder + l)) % productCount);
                const double price = 2.5 + double(mix(std::uint32_t(p)) % 400) / 4.0;
                const double quantity = 1 + double((r >> (l * 3)) % 4);
                const double discount = (r >> 20) % 7 == 0 ? 1.0 : 0.0;
                amount += price * quantity - discount;
                c.execute(QStringLiteral("INSERT INTO order_items (id, order_id, product_id, product_name, quantity, "
                                         "price, purchase_price, discount) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {id('3', line), oid, productId(p), productName(p, p % 3 == 0), quantity, price,
                           price * 0.6, discount});
            }
            const bool synced = r % 10 != 0;
            const bool hasCustomer = r % 3 != 0;
            const SqlValue customer = hasCustomer ? SqlValue(customerId(int((r >> 8) % customerCount))) : SqlValue();
            const SqlValue coupon = (r >> 12) % 12 == 0 ? SqlValue(QStringLiteral("EID10")) : SqlValue();
            const SqlValue serverId = synced ? SqlValue(QString::number(100000 + o)) : SqlValue();
            c.execute(QStringLiteral("INSERT INTO orders (id, server_id, order_amount, order_status, payment_method, "
                                     "customer_id, coupon_code, paid_amount, source, synced, created_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {oid, serverId, amount, QString::fromLatin1(statuses[(r >> 4) % statuses.size()]),
                       QString::fromLatin1(methods[(r >> 16) % methods.size()]), customer, coupon, amount,
                       QString::fromLatin1(sources[(r >> 24) % sources.size()]), qint64(synced ? 1 : 0), createdAt});
        }
        data.orders = orders;
        data.lines = line;
    });
    data.products = productCount;
    data.customers = customerCount;
    c.markTablesChanged({QStringLiteral("products"), QStringLiteral("contacts"), QStringLiteral("orders"),
                         QStringLiteral("order_items")});
    return data;
}

// The same from the UI thread.
inline QCoro::Task<OrderBenchData> seed(AppDatabase &db, int orders = defaultOrders,
                                        int linesPerOrder = defaultLinesPerOrder,
                                        int spacingSeconds = defaultSpacingSeconds)
{
    auto seeded = db.run([orders, linesPerOrder, spacingSeconds](SqlConnection &c) {
        return seed(c, orders, linesPerOrder, spacingSeconds);
    });
    co_return co_await seeded;
}

} // namespace OrderBenchSeed
