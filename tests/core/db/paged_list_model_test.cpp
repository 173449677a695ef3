#include "core/db/paged_list_model.h"

#include "core/db/app_database.h"
#include "test_scope.h"
#include "units_table.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <stdexcept>

// The paged list model as every long list uses it: one watch for the count and the first page,
// pages read when asked for, few held, an extra per page, and a key that keeps ties apart.

namespace {

// The units by name, each with its name in capitals as the page's extra; `nothing` selects none.
class UnitPages : public PagedListModel<Unit, QString>
{
public:
    UnitPages(AppDatabase &db, std::shared_ptr<std::atomic<int>> extraRuns, bool nothing = false)
        : PagedListModel(db, nullptr), m_extraRuns(std::move(extraRuns)), m_nothing(nothing)
    {
        requery();
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }

private:
    Query query() const override
    {
        PagedSelect select;
        select.table = UnitsTable::sqlName();
        select.orderBy = u"name"_qs;
        select.key = u"id DESC"_qs;
        select.nothing = m_nothing;
        return {{UnitsTable::sqlName()},
                [select](SqlConnection &) { return select; },
                [](SqlConnection &c, const PagedSelect &s, int page) {
                    return c.select<UnitsTable>(s.where, s.args, s.pageClause(page, pageSize));
                },
                [runs = m_extraRuns](SqlConnection &, const std::vector<Unit> &rows) {
                    ++*runs;
                    std::vector<QString> names;
                    for (const Unit &unit : rows)
                        names.push_back(unit.name.toUpper());
                    return names;
                }};
    }

    std::shared_ptr<std::atomic<int>> m_extraRuns;
    bool m_nothing;
};

QString unitId(int i)
{
    return u"unit-%1"_qs.arg(i, 4, 10, QChar(u'0'));
}

// n units; five names only, so most rows tie on the name.
void seedUnits(AppDatabase &db, int n)
{
    await(db.transaction([n](SqlConnection &c) {
        for (int i = 0; i < n; ++i)
            c.insert(UnitsCompanion::insert(unitId(i), u"box %1"_qs.arg(i % 5)));
    }));
}

bool ready(const PagedListModelBase &model)
{
    return model.status() == ListStatus::rows;
}

TEST(PagedSelect, theOrderingEndsInTheKeyOnce)
{
    const struct
    {
        const char *orderBy;
        const char *key;
        const char *ordering;
    } cases[] = {
        {"return_date DESC", "rowid", "return_date DESC, rowid"},
        {"", "id DESC", "id DESC"},
        {"created_at DESC, id DESC", "id DESC", "created_at DESC, id DESC"},
        {"id DESC", "id DESC", "id DESC"},
        // A term that only ends like the key is not the key.
        {"valid DESC", "id DESC", "valid DESC, id DESC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.orderBy);
        PagedSelect select;
        select.orderBy = QString::fromLatin1(c.orderBy);
        select.key = QString::fromLatin1(c.key);
        EXPECT_EQ(select.ordering(), QString::fromLatin1(c.ordering));
    }
    PagedSelect keyless;
    keyless.orderBy = u"name"_qs;
    EXPECT_THROW(keyless.pageClause(2, 100), std::logic_error) << "no key, no pages";
}

TEST(PagedListModel, theCountAndTheFirstPageArriveTogetherAndTiesKeepOnePlace)
{
    TestScope scope;
    const int total = PagedListModelBase::pageSize * 3 + 17;
    seedUnits(scope.database(), total);
    auto extraRuns = std::make_shared<std::atomic<int>>(0);
    UnitPages model(scope.database(), extraRuns);
    EXPECT_EQ(model.status(), ListStatus::loading);
    bool firstRowWithTheCount = false;
    QObject::connect(&model, &PagedListModelBase::statusChanged, [&] {
        if (ready(model))
            firstRowWithTheCount = model.rowCount() == total && model.rowAt(0) && model.extraAt(0);
    });
    ASSERT_TRUE(waitUntil([&] { return ready(model); }));
    EXPECT_TRUE(firstRowWithTheCount);
    EXPECT_EQ(model.heldPages(), 1);
    EXPECT_EQ(model.rowAt(PagedListModelBase::pageSize), nullptr) << "the second page is read when asked for";

    // By name, then the key: every unit once, however the pages cut the ties.
    QSet<QString> seen;
    QString lastName;
    QString lastId;
    for (int row = 0; row < total; ++row) {
        ASSERT_TRUE(waitUntil([&] { return model.rowAt(row) != nullptr; })) << row;
        const Unit &unit = *model.rowAt(row);
        EXPECT_EQ(*model.extraAt(row), unit.name.toUpper());
        if (unit.name == lastName)
            EXPECT_LT(unit.id, lastId) << row;
        else
            EXPECT_GT(unit.name, lastName) << row;
        lastName = unit.name;
        lastId = unit.id;
        seen.insert(unit.id);
    }
    EXPECT_EQ(seen.size(), total);
    EXPECT_EQ(extraRuns->load(), 4) << "one extra query a page";
}

// A first page short of full is the whole list and gives the count itself; from a full page on
// the rows are counted. Either way the count is every row, at the edges of a page too.
TEST(PagedListModel, theCountHoldsOnEitherSideOfAFullFirstPage)
{
    const int page = PagedListModelBase::pageSize;
    for (const int total : {0, 1, page - 1, page, page + 1}) {
        SCOPED_TRACE(total);
        TestScope scope;
        seedUnits(scope.database(), total);
        UnitPages model(scope.database(), std::make_shared<std::atomic<int>>(0));
        ASSERT_TRUE(waitUntil([&] { return ready(model); }));
        EXPECT_EQ(model.rowCount(), total);
        if (total > 0) {
            ASSERT_TRUE(waitUntil([&] { return model.rowAt(total - 1) != nullptr; }));
        }
        EXPECT_EQ(model.rowAt(total), nullptr);
    }
}

TEST(PagedListModel, aWriteKeepingTheCountReadsTheHeldPagesAgainInPlace)
{
    TestScope scope;
    const int total = PagedListModelBase::pageSize * (PagedListModelBase::keptPages + 2);
    seedUnits(scope.database(), total);
    auto extraRuns = std::make_shared<std::atomic<int>>(0);
    UnitPages model(scope.database(), extraRuns);
    ASSERT_TRUE(waitUntil([&] { return ready(model); }));
    for (int row = 0; row < total; row += PagedListModelBase::pageSize)
        ASSERT_TRUE(waitUntil([&] { return model.rowAt(row) != nullptr; })) << row;
    ASSERT_EQ(model.heldPages(), PagedListModelBase::keptPages);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const int last = total - 1;
    const QString lastId = model.rowAt(last)->id;
    extraRuns->store(0);
    await(scope.database().rawExecute(u"UPDATE units SET short_name = 'bx' WHERE id = ?"_qs, {lastId}, {u"units"_qs}));
    ASSERT_TRUE(waitUntil([&] { return model.rowAt(last) && model.rowAt(last)->shortName == u"bx"_qs; }));
    ASSERT_TRUE(waitUntil([&] { return extraRuns->load() >= PagedListModelBase::keptPages + 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(resets.count(), 0);
    // The first page with the count, and each other page held once.
    EXPECT_EQ(extraRuns->load(), PagedListModelBase::keptPages + 1);
    EXPECT_LE(model.heldPages(), PagedListModelBase::keptPages);

    // Another count starts again from the first page.
    await(scope.database().insert(UnitsCompanion::insert(u"unit-new"_qs, u"crate"_qs)));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == total + 1; }));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.heldPages(), 1);
}

TEST(PagedListModel, aSelectOfNothingReadsNothingAndAFailureReportsItsError)
{
    TestScope scope;
    seedUnits(scope.database(), 3);
    auto extraRuns = std::make_shared<std::atomic<int>>(0);
    UnitPages none(scope.database(), extraRuns, true);
    ASSERT_TRUE(waitUntil([&] { return ready(none); }));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.heldPages(), 0);
    EXPECT_EQ(extraRuns->load(), 0);

    await(scope.database().rawExecute(u"ALTER TABLE units RENAME TO units_away"_qs));
    UnitPages broken(scope.database(), extraRuns);
    ASSERT_TRUE(waitUntil([&] { return broken.status() == ListStatus::error; }));
    EXPECT_TRUE(broken.error().contains(u"units"_qs)) << broken.error().toStdString();
    EXPECT_EQ(broken.rowCount(), 0);

    await(scope.database().rawExecute(u"ALTER TABLE units_away RENAME TO units"_qs));
    broken.reload();
    EXPECT_EQ(broken.status(), ListStatus::loading);
    ASSERT_TRUE(waitUntil([&] { return ready(broken); }));
    EXPECT_EQ(broken.rowCount(), 3);
}

} // namespace
