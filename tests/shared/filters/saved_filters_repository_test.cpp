/*
 * Checks how saved presets are stored: what create writes, which rows getAll returns and in what
 * order, and which columns a change touches. Creation takes its time from a clock the fixture can
 * set, while renames, pins and uses are expected to carry the real time, so a test can age a
 * preset and then see which stamps moved. Direct SQL prepares and reads columns past the
 * repository. Successful changes announce the changed tables; an empty or failed one stays silent.
 */
#include "shared/filters/saved_filters_repository.h"

#include "test_scope.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {
constexpr qint64 kToday = 1767225600; // the test clock's start
constexpr qint64 kDay = 86400;

class SavedFiltersRepositoryTest : public ::testing::Test
{
protected:
    // The clock reads clockSeconds at the moment it is called, so a test can move time after the
    // repository has been built.
    SavedFiltersRepositoryTest() : repo(scope.database(), [this] { return DateTime::fromUnixSeconds(clockSeconds); }) {}

    // Sets the shared clock and leaves it there, so a later create that bypasses this helper gets
    // the time of the last preset made.
    QString make(const QString &name, qint64 createdAt, const QString &screen = u"orders"_qs,
                 std::optional<qint64> user = std::nullopt)
    {
        clockSeconds = createdAt;
        return await(repo.create(screen, name, u"{}"_qs, std::nullopt, std::nullopt, user));
    }

    // Keeps the order getAll returns, which the sorting test relies on. Leaving out the user asks
    // for presets that belong to no user.
    QStringList names(const QString &screen = u"orders"_qs, std::optional<qint64> user = std::nullopt)
    {
        QStringList out;
        for (const SavedFilter &f : await(repo.getAll(screen, user)))
            out << f.name();
        return out;
    }

    SqlRow row(const QString &id)
    {
        return await(scope.database().rawSelect(u"SELECT * FROM saved_filters WHERE id = ?"_qs, {id})).at(0);
    }

    // The column name goes into the SQL text because a placeholder can stand only for a value;
    // value and id are bound. Writing past the repository leaves updated_at alone and allows
    // values that its own methods do not produce here, such as a pin of 2.
    void set(const QString &id, const QString &assignment, SqlValue value)
    {
        await(scope.database().rawExecute(u"UPDATE saved_filters SET %1 = ? WHERE id = ?"_qs.arg(assignment),
                                          {value, id}));
    }

    TestScope scope;
    qint64 clockSeconds = kToday;
    SavedFiltersRepository repo;
};
} // namespace

TEST_F(SavedFiltersRepositoryTest, firstReadCreatesAMissingTableAndIndex)
{
    // SQLite drops a table's indexes together with the table, so the read that follows has to
    // bring back both.
    await(scope.database().run([](SqlConnection &c) { c.execute(u"DROP TABLE saved_filters"_qs); }));
    EXPECT_TRUE(names().isEmpty());
    // Names beginning with sqlite_ belong to SQLite itself, such as the automatic index behind a
    // primary key, and are left out of the count. Sorting by name puts the index before the table.
    const SqlRows objects = await(scope.database().rawSelect(
        u"SELECT name FROM sqlite_master WHERE tbl_name = 'saved_filters' AND name NOT LIKE 'sqlite_%' ORDER BY name"_qs));
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].text(u"name"), u"idx_saved_filters_scope"_qs);
    EXPECT_EQ(objects[1].text(u"name"), u"saved_filters"_qs);
}

TEST_F(SavedFiltersRepositoryTest, createStoresAnUnpinnedNeverUsedPresetAtTheClocksTime)
{
    const QString id = await(repo.create(u"orders"_qs, u"Paid this month"_qs, uR"({"sort":"asc"})"_qs,
                                         SavedFilterIcon::presets().at(3), QColor::fromRgba(0xFF10B981), 7));
    // The pattern is a random (version 4) UUID in lower case: the third group starts with 4 and
    // the fourth with 8, 9, a or b.
    EXPECT_TRUE(QRegularExpression(u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_qs)
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    const SqlRow r = row(id);
    EXPECT_EQ(r.text(u"screen_key"), u"orders"_qs);
    EXPECT_EQ(r.integer(u"user_server_id"), 7);
    EXPECT_EQ(r.text(u"name"), u"Paid this month"_qs);
    EXPECT_EQ(r.integer(u"icon_code_point"), SavedFilterIcon::presets().at(3).codePoint);
    EXPECT_EQ(r.integer(u"color_value"), 0xFF10B981);
    EXPECT_EQ(r.text(u"filter_json"), uR"({"sort":"asc"})"_qs);
    EXPECT_EQ(r.integer(u"is_pinned"), 0);
    EXPECT_TRUE(isNull(r.value(u"last_used_at")));
    EXPECT_EQ(r.integer(u"created_at"), kToday);
    EXPECT_EQ(r.integer(u"updated_at"), kToday);

    // An icon, colour or user that was not given is stored as NULL, not as 0.
    const QString bare = make(u"bare"_qs, kToday);
    EXPECT_TRUE(isNull(row(bare).value(u"user_server_id")));
    EXPECT_TRUE(isNull(row(bare).value(u"icon_code_point")));
    EXPECT_TRUE(isNull(row(bare).value(u"color_value")));
}

TEST_F(SavedFiltersRepositoryTest, presetsAreListedPerScreenAndUser)
{
    // The four presets differ in user or screen, so a query that ignored either one would return
    // too many names.
    make(u"no user"_qs, kToday);
    make(u"user 7"_qs, kToday, u"orders"_qs, 7);
    make(u"user 8"_qs, kToday, u"orders"_qs, 8);
    make(u"other screen"_qs, kToday, u"supplier_dues"_qs);
    EXPECT_EQ(names(), QStringList{u"no user"_qs});
    EXPECT_EQ(names(u"orders"_qs, 7), QStringList{u"user 7"_qs});
    EXPECT_EQ(names(u"supplier_dues"_qs), QStringList{u"other screen"_qs});
    EXPECT_TRUE(names(u"contact_statement"_qs).isEmpty());
}

TEST_F(SavedFiltersRepositoryTest, pinnedComeFirstThenLastUseThenNewest)
{
    // Created nine days ago but used yesterday, this preset leads the pinned group through its
    // last use.
    const QString pinnedUsed = make(u"pinned, used yesterday"_qs, kToday - 9 * kDay);
    set(pinnedUsed, u"is_pinned"_qs, qint64(1));
    set(pinnedUsed, u"last_used_at"_qs, kToday - kDay);
    // Any pin other than 0 ranks the same. Sorted by the raw number, 2 would come before 1;
    // instead both are simply pinned, and the one that has been used goes first.
    const QString pinnedAsTwo = make(u"pinned as 2, never used"_qs, kToday);
    set(pinnedAsTwo, u"is_pinned"_qs, qint64(2));
    // A use outranks a newer creation: this preset is 30 days old, yet it comes before the one
    // created today, which was never used. Only the never-used presets are ordered by creation.
    const QString used = make(u"used two days ago"_qs, kToday - 30 * kDay);
    set(used, u"last_used_at"_qs, kToday - 2 * kDay);
    make(u"created today"_qs, kToday);
    make(u"created last week"_qs, kToday - 7 * kDay);

    EXPECT_EQ(names(), (QStringList{u"pinned, used yesterday"_qs, u"pinned as 2, never used"_qs,
                                    u"used two days ago"_qs, u"created today"_qs, u"created last week"_qs}));
}

TEST_F(SavedFiltersRepositoryTest, storedValuesReadBackAsTheScreensSeeThem)
{
    const QString id = make(u"odd"_qs, kToday);
    set(id, u"icon_code_point"_qs, qint64(0x1234));
    set(id, u"color_value"_qs, qint64(4279150057));
    set(id, u"is_pinned"_qs, qint64(2));
    set(id, u"last_used_at"_qs, kToday - kDay);
    const SavedFilter f = await(repo.getAll(u"orders"_qs, std::nullopt)).at(0);
    EXPECT_EQ(f.icon(), SavedFilterIcon::presets().front()) << "an unknown code point shows the filter icon";
    // The fallback affects only the icon that is shown; the stored code point is still there to be
    // read.
    EXPECT_EQ(f.iconCodePoint(), 0x1234);
    // The colour is stored as one unsigned number: 4279150057 is 0xFF0EA5E9, with the opaque alpha
    // in the top byte. It does not fit a signed 32-bit integer.
    EXPECT_EQ(f.color()->rgba(), 0xFF0EA5E9);
    EXPECT_TRUE(f.isPinned());
    // The column holds whole seconds and the date counts milliseconds, hence the factor of 1000.
    // The date is handed out in local time.
    EXPECT_EQ(f.lastUsedAt()->toMSecs(), (kToday - kDay) * 1000);
    EXPECT_FALSE(f.lastUsedAt()->isUtc());

    // Unpinned and never used, this preset sorts after the pinned one, so it is expected at index
    // 1. The check of its id guards that before the other values are read.
    const QString plain = make(u"plain"_qs, kToday - kDay);
    const SavedFilter p = await(repo.getAll(u"orders"_qs, std::nullopt)).at(1);
    ASSERT_EQ(p.id(), plain);
    EXPECT_EQ(p.icon(), SavedFilterIcon::presets().front());
    EXPECT_FALSE(p.color());
    EXPECT_FALSE(p.lastUsedAt());
}

TEST_F(SavedFiltersRepositoryTest, updateWithNothingToChangeRunsNothingAndAnnouncesNothing)
{
    const QString id = make(u"kept"_qs, kToday - 365 * kDay);
    int announced = 0;
    QObject::connect(&scope.database(), &AppDatabase::tablesChanged, [&](const QSet<QString> &) { ++announced; });
    // With no field named, not even updated_at moves; it keeps the time of a year ago.
    await(repo.update(id, {}));
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(row(id).integer(u"updated_at"), kToday - 365 * kDay);

    SavedFiltersRepository::Changes rename;
    rename.name = u"renamed"_qs;
    // A real change announces exactly once, which also shows that the counter above was connected.
    await(repo.update(id, rename));
    EXPECT_EQ(announced, 1);
}

TEST_F(SavedFiltersRepositoryTest, renameAndPinMoveUpdatedAtAndUseMovesOnlyLastUsed)
{
    const qint64 longAgo = kToday - 365 * kDay;
    // Taken before the writes, so a stamp from the real clock cannot be earlier. The fixture's
    // clock stands a year back, and a stamp taken from it would fail the comparisons.
    const qint64 realNow = DateTime::now().toUnixSeconds();
    const QString id = make(u"old"_qs, longAgo);

    SavedFiltersRepository::Changes rename;
    rename.name = u"new name"_qs;
    await(repo.update(id, rename));
    SqlRow r = row(id);
    EXPECT_EQ(r.text(u"name"), u"new name"_qs);
    EXPECT_GE(r.integer(u"updated_at"), realNow);
    EXPECT_TRUE(isNull(r.value(u"last_used_at")));

    set(id, u"updated_at"_qs, longAgo);
    // updated_at was set back by hand just above, so it would show if recording a use touched it
    // as well.
    await(repo.touchLastUsed(id));
    r = row(id);
    EXPECT_GE(r.integer(u"last_used_at"), realNow);
    EXPECT_EQ(r.integer(u"updated_at"), longAgo);

    await(repo.togglePin(id, true));
    r = row(id);
    EXPECT_EQ(r.integer(u"is_pinned"), 1);
    EXPECT_GE(r.integer(u"updated_at"), realNow);
    await(repo.togglePin(id, false));
    EXPECT_EQ(row(id).integer(u"is_pinned"), 0);
}

TEST_F(SavedFiltersRepositoryTest, anUpdateThatSetsIconAndColourToNoneClearsThem)
{
    const QString id = await(repo.create(u"orders"_qs, u"n"_qs, u"{}"_qs, SavedFilterIcon::presets().at(1),
                                         QColor::fromRgba(0xFFEF4444), std::nullopt));
    // The icon and colour flags stay off in this change, so both columns are left out of the
    // update.
    SavedFiltersRepository::Changes onlyName;
    onlyName.name = u"n2"_qs;
    await(repo.update(id, onlyName));
    EXPECT_EQ(row(id).integer(u"icon_code_point"), SavedFilterIcon::presets().at(1).codePoint)
        << "an icon not named in the change stays";

    // An empty icon alone could mean "none" or "not mentioned". The flags settle it: with the flag
    // set and no value given, the column becomes NULL.
    SavedFiltersRepository::Changes clear;
    clear.changesIcon = true;
    clear.changesColor = true;
    await(repo.update(id, clear));
    EXPECT_TRUE(isNull(row(id).value(u"icon_code_point")));
    EXPECT_TRUE(isNull(row(id).value(u"color_value")));
}

TEST_F(SavedFiltersRepositoryTest, removeDeletesForGood)
{
    const QString gone = make(u"gone"_qs, kToday);
    // A second preset shows that the removal takes only the row with the given id.
    make(u"kept"_qs, kToday);
    await(repo.remove(gone));
    EXPECT_EQ(names(), QStringList{u"kept"_qs});
}

TEST_F(SavedFiltersRepositoryTest, aFailingDatabaseFailsTheOperationAndAnnouncesNothing)
{
    // Made while the database is still open, so the id is a real one and the failures below come
    // from the closed database. The counter is connected afterwards and does not see this
    // creation.
    const QString id = make(u"x"_qs, kToday);
    int announced = 0;
    QObject::connect(&scope.database(), &AppDatabase::tablesChanged, [&](const QSet<QString> &) { ++announced; });
    scope.database().close();
    // The error reaches the caller through the awaited task as an exception, for writes and reads
    // alike.
    EXPECT_ANY_THROW(await(repo.create(u"orders"_qs, u"y"_qs, u"{}"_qs, std::nullopt, std::nullopt, std::nullopt)));
    EXPECT_ANY_THROW(await(repo.touchLastUsed(id)));
    EXPECT_ANY_THROW(await(repo.getAll(u"orders"_qs, std::nullopt)));
    EXPECT_EQ(announced, 0);
}
