/*
 * Writes accounts, contacts and vouchers with their lines straight into the local database for
 * tests. Each helper makes an id, inserts its rows through insert, waits for the write and returns
 * the id, so accounts and contacts are created first and their ids passed to voucher. Nothing is
 * checked on the way: a voucher's debits and credits are stored as given.
 */
#pragma once

#include "table_rows.h"
#include "test_scope.h"

#include "core/db/app_database.h"
#include "core/db/date_time.h"

#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

// Rows of the local books for the report tests, each given only what the report reads.
struct ReportLedgerRows
{
    // Held by reference, so the database has to outlive this object.
    AppDatabase &db;

    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    void insert(const QString &table, std::vector<std::pair<QString, SqlValue>> values)
    {
        // The lambda captures copies, so it does not depend on the parameters. await returns once
        // the row is written, which lets the next call refer to it.
        await(db.run([table, values](SqlConnection &c) { TableRows::insertRow(c, table, values); }));
    }

    // Every account is an active asset of debit nature; code and role are what a test can vary.
    QString account(const QString &code, const std::optional<QString> &role = {})
    {
        const QString id = newId();
        insert(u"accounts"_qs, {{u"id"_qs, id},
                                {u"code"_qs, code},
                                {u"name"_qs, u"Account "_qs + code},
                                {u"type"_qs, u"asset"_qs},
                                {u"nature"_qs, u"debit"_qs},
                                {u"default_for"_qs, role ? SqlValue(*role) : SqlValue()},
                                {u"active"_qs, qint64(1)}});
        return id;
    }

    QString contact(const QString &name, bool customer, bool supplier)
    {
        const QString id = newId();
        insert(u"contacts"_qs, {{u"id"_qs, id},
                                {u"name"_qs, name},
                                {u"is_customer"_qs, qint64(customer)},
                                {u"is_supplier"_qs, qint64(supplier)}});
        return id;
    }

    // Both sides default to 0, so a line sets just the side it needs.
    struct Line
    {
        QString account;
        double debit = 0;
        double credit = 0;
    };

    QString voucher(const QString &contactId, const DateTime &date, std::vector<Line> lines,
                    const QString &status = u"approved"_qs, std::vector<std::pair<QString, SqlValue>> more = {})
    {
        const QString id = newId();
        // The four fixed columns are appended to those in more, so more is meant for other
        // columns; repeating one of these would list it twice.
        more.insert(more.end(), {{u"id"_qs, id},
                                 {u"contact_id"_qs, contactId},
                                 {u"voucher_date"_qs, date.toUnixSeconds()},
                                 {u"status"_qs, status}});
        // The voucher goes in before the lines that carry its id.
        insert(u"vouchers"_qs, std::move(more));
        for (const Line &line : lines)
            insert(u"voucher_items"_qs, {{u"voucher_id"_qs, id},
                                         {u"account_id"_qs, line.account},
                                         {u"debit"_qs, line.debit},
                                         {u"credit"_qs, line.credit}});
        return id;
    }
};
