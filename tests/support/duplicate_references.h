#pragma once

#include "core/db/app_database.h"
#include "core/db/duplicate_merge.h"
#include "core/db/entity_tables.h"
#include "core/db/table_info.h"
#include "db_probe.h"
#include "table_rows.h"

#include <gtest/gtest.h>

#include <QString>

#include <utility>
#include <vector>

// A record stored twice under one server id, with a row naming the copy that goes through every
// reference declared to its table, and the check that a merge left each of them naming the copy
// that stays.
namespace DuplicateReferences {

// Ids as the device makes them, so that the texts carrying them (payloads, paths) are rewritten.
inline QString uuid(int table, int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1%2")
        .arg(table, 6, 10, QLatin1Char('0'))
        .arg(n, 6, 10, QLatin1Char('0'));
}

// The unique index on the server id would refuse the second copy.
inline void allowTwoCopies(SqlConnection &c, const QString &table)
{
    c.execute(u"DROP INDEX IF EXISTS "_qs + quoteIdentifier(u"uq_"_qs + table + u"_server_id"_qs));
}

// For every reference declared to target, one row of the referencing table naming `named`;
// `tableNo` and `n` make the rows' own ids, `n` counting up.
inline void seedNaming(SqlConnection &c, const QString &target, const QString &named, int tableNo, int &n)
{
    for (const TableReference *r : DuplicateMerge::referencesTo(target)) {
        const QString child = QString::fromLatin1(r->table);
        std::vector<std::pair<QString, SqlValue>> values;
        if (declaredTable(child)->hasTextKey())
            values.push_back({u"id"_qs, uuid(tableNo, ++n)});
        switch (r->kind) {
        case TableReference::Kind::Id:
            values.push_back({QString::fromLatin1(r->column), QString::fromLatin1(r->prefix) + named});
            break;
        case TableReference::Kind::ByEntityType:
            values.push_back({QString::fromLatin1(r->column), named});
            values.push_back({QString::fromLatin1(r->typeColumn), EntityTables::typesNaming(target).front()});
            break;
        case TableReference::Kind::Mention:
            values.push_back({QString::fromLatin1(r->column), u"{\"id\":\""_qs + named + u"\"}"_qs});
            break;
        }
        TableRows::insertRow(c, child, values);
    }
}

// The copy that went is gone, the one that stays is there, and every reference names it.
inline void expectAllFollow(AppDatabase &db, const QString &target, const QString &gone, const QString &survivor)
{
    EXPECT_EQ(count(db, target, u"id = ?"_qs, {gone}), 0);
    EXPECT_EQ(count(db, target, u"id = ?"_qs, {survivor}), 1);
    for (const TableReference *r : DuplicateMerge::referencesTo(target)) {
        const QString child = QString::fromLatin1(r->table);
        const QString column = quoteIdentifier(QString::fromLatin1(r->column));
        SCOPED_TRACE(child.toStdString() + "." + r->column);
        EXPECT_EQ(count(db, child, u"instr("_qs + column + u", ?) > 0"_qs, {gone}), 0);
        EXPECT_GE(count(db, child, u"instr("_qs + column + u", ?) > 0"_qs, {survivor}), 1);
    }
}

} // namespace DuplicateReferences
