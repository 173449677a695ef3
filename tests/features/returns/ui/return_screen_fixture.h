/*
 * Puts sales and purchase returns straight into the test database, so a test can start from rows
 * that no screen or repository wrote. A ReturnRow holds header values for either kind; writeReturn
 * picks the companion by ReturnKind, fills the shared columns through one template and hands
 * header and lines on for insertion. storedStatus reads the result back with plain SQL, found
 * through the same ReturnKind.
 */
#pragma once

#include "features/orders/ui/order_screen_fixture.h"

#include "features/returns/data/return_kind.h"
#include "returns_table.h"

#include <optional>
#include <vector>

// Returns written as rows, as the server's pull or an earlier session would have left them.
struct ReturnRow
{
    QString id{};
    QString number = u"SR-2026-00001"_qs;
    QString status = u"draft"_qs;
    std::optional<QString> contact{};
    // Goes to orderId for a sales return and to purchaseInvoiceId for a purchase return.
    // refundMethod is written for sales only.
    std::optional<QString> source{};
    std::optional<QString> serverId{};
    qint64 day = 0; // days after 2026-06-01, at noon
    double total = 30;
    QString refundMethod = u"cash"_qs;
    std::optional<QString> reason{};
    std::optional<QString> notes{};
};

struct ReturnLine
{
    QString product{};
    QString name = u"Tea"_qs;
    // 2 × 15 gives the total of 30, which is also ReturnRow's default. Nothing recalculates it, so
    // a test that changes quantity or price sets both totals itself.
    double quantity = 2;
    double price = 15;
    double total = 30;
};

inline DateTime returnDay(qint64 day)
{
    // The base is 2026-06-01 12:00 UTC. Day 2 adds 172'800 seconds and gives noon on 3 June; a
    // negative day goes back before June.
    return DateTime::fromUnixSeconds(1'780'315'200 + day * 86'400);
}

namespace return_fixture_detail {
// The header fields both kinds share; the caller sets its kind's own.
template <class Companion> void fillHeader(Companion &row, const ReturnRow &r)
{
    row.status = r.status;
    row.contactId = r.contact;
    row.serverId = r.serverId;
    row.totalAmount = r.total;
    row.reason = r.reason;
    row.notes = r.notes;
}

// The two item companions name their parent column differently, so the caller passes it as a
// member pointer, from which Item is also deduced.
template <class Header, class Item>
void writeAll(TestScope &scope, const Header &row, const QString &id, const std::vector<ReturnLine> &lines,
              Value<QString> Item::*parent)
{
    std::vector<Item> items;
    for (const ReturnLine &l : lines) {
        Item item;
        item.id = OrderScreenShop::newId();
        item.*parent = id;
        item.productId = l.product.isEmpty() ? OrderScreenShop::newId() : l.product;
        item.productName = l.name;
        item.quantity = l.quantity;
        item.unitPrice = l.price;
        item.total = l.total;
        items.push_back(item);
    }
    // Row and items are captured by copy, so the transaction's work does not lean on this
    // function's locals. The header goes in before the lines that name it.
    await(scope.database().transaction([row, items](SqlConnection &c) {
        c.insert(row);
        for (const Item &item : items)
            c.insert(item);
    }));
}
} // namespace return_fixture_detail

// Writes the return and its lines in one transaction; the tables are announced on commit.
inline QString writeReturn(TestScope &scope, ReturnKind kind, ReturnRow r, std::vector<ReturnLine> lines = {})
{
    using namespace return_fixture_detail;
    const QString id = r.id.isEmpty() ? OrderScreenShop::newId() : r.id;
    if (kind == ReturnKind::sales) {
        SalesReturnsCompanion row = SalesReturnsCompanion::insert(id, r.number, returnDay(r.day));
        fillHeader(row, r);
        row.orderId = r.source;
        row.refundMethod = r.refundMethod;
        writeAll(scope, row, id, lines, &SalesReturnItemsCompanion::salesReturnId);
    } else {
        PurchaseReturnsCompanion row = PurchaseReturnsCompanion::insert(id, r.number, returnDay(r.day));
        fillHeader(row, r);
        row.purchaseInvoiceId = r.source;
        writeAll(scope, row, id, lines, &PurchaseReturnItemsCompanion::purchaseReturnId);
    }
    return id;
}

// The stored status of a return.
inline QString storedStatus(TestScope &scope, ReturnKind kind, const QString &id)
{
    // A table name cannot be bound as an SQL parameter, so it is joined into the text; the id is
    // bound.
    const QString table = QString::fromLatin1(ReturnKindInfo::of(kind).table);
    const SqlRows rows = await(scope.database().rawSelect(u"SELECT status FROM "_qs + table + u" WHERE id = ?"_qs, {id}));
    // An unknown id gives a null string, so a comparison with a status fails instead of reading
    // past an empty result.
    return rows.empty() ? QString() : rows.front().text(u"status");
}
