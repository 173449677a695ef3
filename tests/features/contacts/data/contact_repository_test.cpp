#include "features/contacts/data/contact_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace {

class ContactRepositoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store(u"c1"_qs, u"Zaid Stores"_qs, u"0551234567"_qs, std::nullopt, true, false);
        store(u"c2"_qs, u"Amal"_qs, std::nullopt, u"amal@shop.test"_qs, false, true);
        store(u"c3"_qs, u"Both Ways"_qs, u"0559990000"_qs, std::nullopt, true, true);
        store(u"c4"_qs, u"50% Off Ltd"_qs, std::nullopt, std::nullopt, false, false);
    }
    void store(const QString &id, const QString &name, std::optional<QString> phone, std::optional<QString> email,
               bool customer, bool supplier)
    {
        ContactsCompanion row = ContactsCompanion::insert(id, name);
        row.phone = phone;
        row.email = email;
        row.isCustomer = customer;
        row.isSupplier = supplier;
        await(scope.database().insert(row));
    }
    QStringList names(std::optional<QString> search, std::optional<QString> type)
    {
        std::optional<std::vector<Contact>> rows;
        auto watch = repository().watchAll(search, type, [&](const std::vector<Contact> &r) { rows = r; });
        EXPECT_TRUE(waitUntil([&] { return rows.has_value(); }));
        QStringList out;
        for (const Contact &c : rows.value_or(std::vector<Contact>{}))
            out << c.name;
        return out;
    }
    ContactRepository &repository() { return scope.appScope().service<ContactRepository>(); }
    TestScope scope;
};

TEST_F(ContactRepositoryTest, GetByIdGivesTheRowOrNothing)
{
    const auto found = await(repository().getById(u"c2"_qs));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, u"Amal"_qs);
    EXPECT_FALSE(await(repository().getById(u"nobody"_qs)));
}

TEST_F(ContactRepositoryTest, WatchAllSearchesNamePhoneAndEmailWithinTheType)
{
    struct Case
    {
        std::optional<QString> search;
        std::optional<QString> type;
        QStringList names;
    };
    const std::vector<Case> cases{
        // Byte order: digits before capitals.
        {std::nullopt, std::nullopt, {u"50% Off Ltd"_qs, u"Amal"_qs, u"Both Ways"_qs, u"Zaid Stores"_qs}},
        {u""_qs, u"customer"_qs, {u"Both Ways"_qs, u"Zaid Stores"_qs}},
        {std::nullopt, u"supplier"_qs, {u"Amal"_qs, u"Both Ways"_qs}},
        {std::nullopt, u"partner"_qs, {u"50% Off Ltd"_qs, u"Amal"_qs, u"Both Ways"_qs, u"Zaid Stores"_qs}},
        {u"1234"_qs, std::nullopt, {u"Zaid Stores"_qs}},
        {u"shop.test"_qs, std::nullopt, {u"Amal"_qs}},
        {u"055"_qs, u"supplier"_qs, {u"Both Ways"_qs}},
        // "%" and "_" keep their LIKE meaning.
        {u"5%L"_qs, std::nullopt, {u"50% Off Ltd"_qs}},
        {u"A_al"_qs, std::nullopt, {u"Amal"_qs}},
        {u"x' OR 1=1 --"_qs, std::nullopt, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(c.search, c.type), c.names)
            << (c.search ? c.search->toStdString() : "none") << " / " << (c.type ? c.type->toStdString() : "none");
}

TEST_F(ContactRepositoryTest, WatchAllFollowsTheTable)
{
    std::vector<std::vector<Contact>> seen;
    auto watch = repository().watchAll(std::nullopt, u"supplier"_qs,
                                       [&](const std::vector<Contact> &rows) { seen.push_back(rows); });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    store(u"c5"_qs, u"New Supplier"_qs, std::nullopt, std::nullopt, false, true);
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back().size(), 3u);
}

} // namespace
