/*
 * Drives a ReturnListModel against a test database and checks its paging, its status filter, its
 * reaction to writes and errors, and its loading of contact names. Rows reach the model through
 * asynchronous reads, so a test writes its returns, builds the model, waits until it has left
 * loading, and only then looks at rows. A re-read after a table write keeps the status at rows, so
 * it is awaited by row count or content instead. Two helpers do the counting: one for name loads,
 * the other for rows that SQLite hands out.
 */
#include "features/returns/providers/return_list_model.h"

#include "features/returns/providers/return_list_state.h"
#include "features/returns/ui/return_screen_fixture.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QHash>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

// The list of one kind of return as the list screen follows it: the status filter, the table's
// changes, and one name load per contact.

namespace {

// Dereferences recordAt() without a check, and recordAt() gives null for a row whose page is not
// held. Call it only on a settled model with few rows.
QStringList numbersOf(const ReturnListModel &model)
{
    QStringList numbers;
    for (int row = 0; row < model.rowCount(); ++row)
        numbers << model.recordAt(row)->returnNumber;
    return numbers;
}

// A failed read counts as settled as well, so a test that needs rows has to check status() or the
// row count afterwards.
bool settled(const ReturnListModel &model)
{
    return model.status() != ReturnListModel::Status::loading;
}

// Names by contact id, answered after a turn of the event loop, counting the loads of each id;
// an id named "broken" throws.
struct CountingNames
{
    QHash<QString, QString> names;
    QHash<QString, int> loads;
    int answered = 0;

    int loadCount() const
    {
        int n = 0;
        for (int each : loads)
            n += each;
        return n;
    }
    // True when no load is under way, which includes the time before the first one starts; a
    // caller must have asked for names beforehand.
    bool idle() const { return answered == loadCount(); }

    ReturnListModel::NameLoader loader()
    {
        // The id is taken by value because it is used after the co_await, when a caller's string
        // might be gone. The lambda reaches the counters through this, so the CountingNames has to
        // outlive the model that uses its loader.
        return [this](QString id) -> QCoro::Task<std::optional<QString>> {
            ++loads[id];
            QTimer turn;
            turn.setSingleShot(true);
            turn.start(std::chrono::milliseconds(1));
            co_await turn;
            // Raised before the throw, so the load of "broken" counts as answered too; otherwise
            // idle() could not hold again once that load had run.
            ++answered;
            if (id == u"broken")
                throw std::runtime_error("contacts unreadable");
            const auto found = names.constFind(id);
            co_return found == names.constEnd() ? std::nullopt : std::optional<QString>(*found);
        };
    }
};

// The sales return rows the connection hands out (counts aside), counted while it lives.
class SalesReturnPageRows
{
public:
    // SQLite keeps the raw pointer to this object as the callback's context, hence the deleted
    // copy operations. The await makes sure that tracing is in place before the constructor
    // returns.
    explicit SalesReturnPageRows(AppDatabase &db) : m_db(db)
    {
        await(m_db.run([this](SqlConnection &c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_ROW, &counted, this); }));
    }
    // Tracing is switched off, and that is awaited, before the members go away, since a later row
    // would otherwise call back into a dead object. The database must still be alive at this
    // point.
    ~SalesReturnPageRows()
    {
        await(m_db.run([](SqlConnection &c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); }));
    }
    SalesReturnPageRows(const SalesReturnPageRows &) = delete;
    SalesReturnPageRows &operator=(const SalesReturnPageRows &) = delete;

    int take() { return m_rows.exchange(0); }
    int count() const { return m_rows.load(); }

private:
    static int counted(unsigned, void *self, void *statement, void *)
    {
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
        // The callback hears of rows from other statements on the connection too, so the text
        // picks out the reads of this table. A COUNT query yields a row as well and would spoil
        // the exact sum.
        if (sql.startsWith(u"SELECT") && sql.contains(u"sales_returns") && !sql.contains(u"COUNT("))
            ++static_cast<SalesReturnPageRows *>(self)->m_rows;
        return 0;
    }

    AppDatabase &m_db;
    std::atomic<int> m_rows{0};
};

TEST(ReturnListModel, aWriteReadsAgainOnlyThePagesHeldAndNoRowShowsTwice)
{
    TestScope scope;
    constexpr int total = 1000;
    constexpr int sameDay = 7;
    // Seven returns a day, so many pages start and end inside a day.
    await(scope.database().transaction([](SqlConnection &c) {
        // Integer division makes the day: i = 0 to 6 share the first, 7 to 13 the next. created_at
        // is the same in each row, so it cannot settle the order within a day.
        for (int i = 0; i < total; ++i)
            c.execute(u"INSERT INTO sales_returns (id, return_number, return_date, status, created_at) "
                      u"VALUES (?, ?, ?, 'draft', ?)"_qs,
                      {u"sr-%1"_qs.arg(i, 4, 10, QChar(u'0')), u"SR-2026-%1"_qs.arg(i, 5, 10, QChar(u'0')),
                       qint64(1'780'000'000 + 86'400 * (i / sameDay)), qint64(1'780'000'000)});
    }));
    // Newest day first; the returns of one day in the order they were stored.
    QStringList expected;
    for (int day = (total - 1) / sameDay; day >= 0; --day)
        for (int i = day * sameDay; i < std::min(total, (day + 1) * sameDay); ++i)
            expected << u"SR-2026-%1"_qs.arg(i, 5, 10, QChar(u'0'));

    ReturnListModel model(scope.appScope(), ReturnKind::sales);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    ASSERT_EQ(model.rowCount(), total);
    // Counts whole pages, so pageSize has to divide 1000; the rows of a cut page would stay blank
    // in shown and fail the comparison.
    const int pages = total / ReturnListModel::pageSize;
    // The last pages first, so the six held at the end are the first six.
    QStringList shown(total);
    for (int page = pages - 1; page >= 0; --page)
        for (int row = page * ReturnListModel::pageSize; row < (page + 1) * ReturnListModel::pageSize; ++row) {
            ASSERT_TRUE(waitUntil([&] { return model.recordAt(row) != nullptr; })) << row;
            shown[row] = model.recordAt(row)->returnNumber;
        }
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(model.heldPages(), ReturnListModel::keptPages);

    SalesReturnPageRows read(scope.database());
    const int onPageThree = 3 * ReturnListModel::pageSize + 42;
    // The last argument names the written table, which is how the model hears of a raw statement.
    // The status does not affect the order, so the row stays where expected has it.
    await(scope.database().rawExecute(u"UPDATE sales_returns SET status = 'approved' WHERE return_number = ?"_qs,
                                      {expected[onPageThree]}, {u"sales_returns"_qs}));
    const int heldRows = ReturnListModel::keptPages * ReturnListModel::pageSize;
    ASSERT_TRUE(waitUntil([&] { return read.count() >= heldRows; })) << read.count();
    ASSERT_TRUE(waitUntil([&] {
        const ReturnRecord *written = model.recordAt(onPageThree);
        return written && written->status == u"approved";
    }));
    // Gives a surplus read that is already queued the chance to run before the exact count is
    // taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(read.take(), heldRows) << "the held pages, each once, and nothing else";
    EXPECT_EQ(model.heldPages(), ReturnListModel::keptPages);
    EXPECT_EQ(model.status(), ReturnListModel::Status::rows);
}

TEST(ReturnListModel, followsTheStatusFilterOfItsKindNewestFirst)
{
    TestScope scope;
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00001"_qs, .status = u"approved"_qs, .day = 1});
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00002"_qs, .status = u"draft"_qs, .day = 3});
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00003"_qs, .status = u"approved"_qs, .day = 5});
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00004"_qs, .status = u"pending_review"_qs, .day = 2});
    writeReturn(scope, ReturnKind::purchase, {.number = u"PR-2026-00001"_qs, .status = u"approved"_qs, .day = 4});

    ReturnListState &state = scope.appScope().service<ReturnListState>();
    ReturnListModel model(scope.appScope(), ReturnKind::sales);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(numbersOf(model), (QStringList{u"SR-2026-00003"_qs, u"SR-2026-00002"_qs, u"SR-2026-00004"_qs,
                                             u"SR-2026-00001"_qs}));

    state.setStatusFilter(ReturnKind::sales, u"approved"_qs);
    // The change to loading happens inside setStatusFilter(); without that, the next wait could
    // end at once on the old rows.
    EXPECT_EQ(model.status(), ReturnListModel::Status::loading);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(numbersOf(model), (QStringList{u"SR-2026-00003"_qs, u"SR-2026-00001"_qs}));

    // The other kind's filter is not this list's.
    state.setStatusFilter(ReturnKind::purchase, u"draft"_qs);
    EXPECT_EQ(model.status(), ReturnListModel::Status::rows);

    state.setStatusFilter(ReturnKind::sales, u"reversed"_qs);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(model.status(), ReturnListModel::Status::rows);
    EXPECT_EQ(model.rowCount(), 0);

    // An empty text is no filter.
    state.setStatusFilter(ReturnKind::sales, QString());
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(ReturnListModel, followsWritesToItsTablesAndFoldsThoseThatArriveDuringARead)
{
    TestScope scope;
    ReturnListModel model(scope.appScope(), ReturnKind::purchase);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(model.rowCount(), 0);

    const QString id =
        writeReturn(scope, ReturnKind::purchase, {.number = u"PR-2026-00001"_qs, .status = u"draft"_qs, .day = 1});
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }));

    // Three writes in a row while the first re-read runs end with every row shown.
    for (int n = 2; n <= 4; ++n)
        writeReturn(scope, ReturnKind::purchase,
                    {.number = u"PR-2026-0000"_qs + QString::number(n), .status = u"draft"_qs, .day = n});
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 4; }));

    // A status changed elsewhere shows without a refresh, the list never going back to loading.
    await(scope.database().rawExecute(u"UPDATE purchase_returns SET status = 'approved' WHERE id = ?"_qs, {id},
                                      {u"purchase_returns"_qs}));
    // Day 1 is the oldest of days 1 to 4, so the return written first sits in the last row, 3.
    ASSERT_TRUE(waitUntil([&] { return model.recordAt(3)->status == u"approved"; }));
    EXPECT_EQ(model.status(), ReturnListModel::Status::rows);

    // The sales tables are not this list's.
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00001"_qs});
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 4);
}

TEST(ReturnListModel, aFailedReadShowsTheErrorAndRefreshReadsAgainWithTheSameFilter)
{
    TestScope scope;
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00001"_qs, .status = u"draft"_qs});
    writeReturn(scope, ReturnKind::sales, {.number = u"SR-2026-00002"_qs, .status = u"approved"_qs});
    // The filter is set before the model exists, so the model has to read it from the shared state
    // and not only follow its changes.
    scope.appScope().service<ReturnListState>().setStatusFilter(ReturnKind::sales, u"draft"_qs);
    // With its table renamed, the list's query fails. Neither rename names a table as written, so
    // nothing prompts the model once the old name is back, and refresh() has to do it.
    await(scope.database().rawExecute(u"ALTER TABLE sales_returns RENAME TO sales_returns_away"_qs));

    ReturnListModel model(scope.appScope(), ReturnKind::sales);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(model.status(), ReturnListModel::Status::error);
    EXPECT_FALSE(model.error().isEmpty());
    EXPECT_EQ(model.rowCount(), 0);

    await(scope.database().rawExecute(u"ALTER TABLE sales_returns_away RENAME TO sales_returns"_qs));
    model.refresh();
    EXPECT_EQ(model.status(), ReturnListModel::Status::loading);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    EXPECT_EQ(model.status(), ReturnListModel::Status::rows);
    EXPECT_EQ(numbersOf(model), QStringList{u"SR-2026-00001"_qs});
}

TEST(ReturnListModel, loadsEachContactNameOnceHoweverManyCardsShowIt)
{
    TestScope scope;
    CountingNames names;
    names.names = {{u"noura"_qs, u"نورة العتيبي"_qs}, {u"james"_qs, u"James Carter"_qs}};
    for (int n = 0; n < 5; ++n)
        writeReturn(scope, ReturnKind::sales, {.contact = u"noura"_qs, .day = n});
    writeReturn(scope, ReturnKind::sales, {.contact = u"james"_qs, .day = 10});
    writeReturn(scope, ReturnKind::sales, {.contact = u"deleted"_qs, .day = 11});
    writeReturn(scope, ReturnKind::sales, {.contact = u"broken"_qs, .day = 12});
    writeReturn(scope, ReturnKind::sales, {.day = 13});

    ReturnListModel model(scope.appScope(), ReturnKind::sales, names.loader());
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    ASSERT_EQ(model.rowCount(), 9);
    auto nameOf = [&](int row) { return model.contactNameAt(row); };
    // Newest first: the walk-in, broken, deleted, james, then noura's five.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_FALSE(nameOf(row)) << "no name before its load answers, row " << row;
    ASSERT_TRUE(waitUntil([&] { return nameOf(3).has_value() && nameOf(8).has_value(); }));
    // Asks once more now that james and noura are answered; a model that forgot an answer would
    // load it again, and the counts below would show 2.
    for (int row = 0; row < model.rowCount(); ++row)
        (void)nameOf(row);
    ASSERT_TRUE(waitUntil([&] { return names.idle(); }));

    EXPECT_EQ(*nameOf(3), u"James Carter"_qs);
    for (int row = 4; row < 9; ++row)
        EXPECT_EQ(*nameOf(row), u"نورة العتيبي"_qs);
    EXPECT_FALSE(nameOf(0)) << "a return without a contact shows no name";
    EXPECT_FALSE(nameOf(1)) << "a failed load only leaves the name out";
    EXPECT_FALSE(nameOf(2)) << "a deleted contact shows no name";
    // The whole map is compared, so an empty id passed on for the return without a contact would
    // show up as an extra key.
    EXPECT_EQ(names.loads, (QHash<QString, int>{{u"noura"_qs, 1}, {u"james"_qs, 1}, {u"deleted"_qs, 1},
                                                  {u"broken"_qs, 1}}));

    // The table changing reads the rows again, not the names.
    writeReturn(scope, ReturnKind::sales, {.contact = u"noura"_qs, .day = 20});
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 10; }));
    EXPECT_EQ(*nameOf(0), u"نورة العتيبي"_qs);
    EXPECT_EQ(names.loads.value(u"noura"_qs), 1);

    // A refresh asks again only for the name that failed.
    model.refresh();
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    for (int row = 0; row < model.rowCount(); ++row)
        (void)nameOf(row);
    // "deleted" was answered, with no name, and that answer is kept; the load of "broken" gave no
    // answer, so it alone reaches a count of 2.
    ASSERT_TRUE(waitUntil([&] { return names.loads.value(u"broken"_qs) == 2 && names.idle(); }));
    EXPECT_EQ(names.loads.value(u"noura"_qs), 1);
    EXPECT_EQ(names.loads.value(u"deleted"_qs), 1);
}

TEST(ReturnListModel, readsTheNameFromTheContactRegisterByDefault)
{
    TestScope scope;
    ContactsCompanion contact = ContactsCompanion::insert(u"sup-1"_qs, u"Gulf Fragrance Trading"_qs);
    contact.isSupplier = true;
    await(scope.database().insert(contact));
    writeReturn(scope, ReturnKind::purchase, {.contact = u"sup-1"_qs});

    ReturnListModel model(scope.appScope(), ReturnKind::purchase);
    ASSERT_TRUE(waitUntil([&] { return settled(model); }));
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.contactNameAt(0));
    ASSERT_TRUE(waitUntil([&] { return model.contactNameAt(0).has_value(); }));
    EXPECT_EQ(*model.contactNameAt(0), u"Gulf Fragrance Trading"_qs);
}

} // namespace
