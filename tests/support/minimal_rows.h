#pragma once

#include "core/db/app_database.h"
#include "test_scope.h"

#include <QStringList>

#include <map>
#include <utility>
#include <vector>

// One row of a table with only the columns it cannot do without, for tests about something
// else of that row (its marks, its server id, its version).
namespace MinimalRows {

struct Required
{
    QString columns;
    QString values;
};

inline const std::map<QString, Required> &required()
{
    static const std::map<QString, Required> tables = {
        {u"accounts"_qs, {u"code, name, type, nature"_qs, u"'1100', 'Cash', 'asset', 'debit'"_qs}},
        {u"brands"_qs, {u"name"_qs, u"'House'"_qs}},
        {u"categories"_qs, {u"name"_qs, u"'Drinks'"_qs}},
        {u"contacts"_qs, {u"name"_qs, u"'Ali'"_qs}},
        {u"goods_received_notes"_qs,
         {u"grn_number, purchase_order_id, supplier_id, received_date"_qs, u"'G-1', 'po', 's', 0"_qs}},
        {u"orders"_qs, {u"order_amount"_qs, u"10"_qs}},
        {u"product_variants"_qs, {u"product_id, name"_qs, u"'p', 'Large'"_qs}},
        {u"products"_qs, {u"name, selling_price"_qs, u"'Tea', 5"_qs}},
        {u"purchase_invoices"_qs, {u"invoice_number"_qs, u"'PI-1'"_qs}},
        {u"purchase_orders"_qs, {u"po_number, supplier_id, date"_qs, u"'PO-1', 's', 0"_qs}},
        {u"purchase_returns"_qs, {u"return_number, return_date"_qs, u"'PR-1', 0"_qs}},
        {u"sales_returns"_qs, {u"return_number, return_date"_qs, u"'SR-1', 0"_qs}},
        {u"stock_take_items"_qs,
         {u"stock_take_id, product_id, product_name, system_quantity"_qs, u"'st', 'p', 'Tea', 3"_qs}},
        {u"stock_takes"_qs, {u"reference, date"_qs, u"'ST-1', 0"_qs}},
        {u"supplier_payments"_qs, {u"supplier_id, payment_account_id, amount"_qs, u"'s', 'a', 10"_qs}},
        {u"units"_qs, {u"name"_qs, u"'Box'"_qs}},
        {u"vouchers"_qs, {u"voucher_number, type, voucher_date"_qs, u"'V-1', 'journal', 0"_qs}},
    };
    return tables;
}

// Inserts the row with its id, the required columns and the extra ones given (a server id, a
// version …). The table name is the test's own.
inline void insert(AppDatabase &db, const QString &table, const QString &id,
                   const std::vector<std::pair<QString, SqlValue>> &extra = {})
{
    const Required &columns = required().at(table);
    QString names = u"id, "_qs + columns.columns;
    QString values = u"?, "_qs + columns.values;
    SqlArgs args{id};
    for (const auto &[name, value] : extra) {
        names += u", "_qs + name;
        values += u", ?"_qs;
        args.push_back(value);
    }
    await(db.rawExecute(u"INSERT INTO "_qs + table + u" ("_qs + names + u") VALUES ("_qs + values + u")"_qs,
                        std::move(args)));
}

} // namespace MinimalRows
