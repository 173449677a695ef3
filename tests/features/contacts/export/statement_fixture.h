#pragma once

#include "contacts_table.h"
#include "features/contacts/data/contact_statement_types.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>
#include <vector>

// A small statement the export tests print: a customer with every field, three entries whose
// dates, sides and running balance differ, and the summary they add up to.
namespace statement_fixture {

inline DateTime at(int year, int month, int day, int hour = 10)
{
    return DateTime::fromMSecs(QDateTime(QDate(year, month, day), QTime(hour, 0)).toMSecsSinceEpoch());
}

inline Contact customer()
{
    Contact c;
    c.id = u"4b1f7c2e-0d6a-4e8e-9a51-2f7d7c1e9b30"_qs;
    c.name = u"Salma Haddad"_qs;
    c.phone = u"+966 55 123 4567"_qs;
    c.email = u"salma@example.test"_qs;
    c.address = u"12 Olive Street"_qs;
    c.taxNumber = u"300012345600003"_qs;
    c.isCustomer = true;
    return c;
}

inline std::vector<StatementEntry> entries()
{
    return {
        {at(2026, 3, 1), u"JV-0001"_qs, u"Opening sale"_qs, 150, 0, 150, u"JV"_qs, {}, {}, {}},
        {at(2026, 3, 9), u"RV-0002"_qs, u"Cash received"_qs, 0, 40.125, 109.875, u"RV"_qs, {}, {}, {}},
        {at(2026, 3, 31, 23), u"POS-0003"_qs, u"Counter sale"_qs, 1234.5, 0, 1344.375, u"POS_RV"_qs, {}, {}, {}},
    };
}

inline ContactBalanceSummary summary()
{
    return {1344.375, 1384.5, 40.125};
}

inline StatementPeriod march()
{
    return {QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0))};
}

} // namespace statement_fixture
