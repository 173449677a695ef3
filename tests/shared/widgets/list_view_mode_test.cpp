/*
 * Checks how a list screen's view mode is turned into a storage key and back, and how the store
 * remembers a mode for each screen. The store is tried on the preferences of a test scope, where a
 * second store stands for the next start of the application, and on fake preferences that drop
 * writes or throw. Under all of them a chosen mode must hold for the running store, and an absent,
 * unknown or unreadable value must read as the list. The last test takes the store from the
 * application scope and signs in to see that it survives.
 */
#include "shared/widgets/list_view_mode.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QHash>

#include <stdexcept>

namespace {
// Preferences that can lose their writes (a store that is not writable) or fail outright.
class FakePreferences : public Preferences
{
public:
    // With dropsWrites a read works but setString does nothing and reports nothing; with fails
    // both string and setString throw. The kind has no effect on remove and contains.
    enum class Kind { normal, dropsWrites, fails };
    explicit FakePreferences(Kind kind) : m_kind(kind) {}

    std::optional<QString> string(const QString &key) const override
    {
        if (m_kind == Kind::fails)
            throw std::runtime_error("preferences unavailable");
        // An absent key gives nullopt, which is not the same as a key stored with an empty string.
        const auto it = values.constFind(key);
        return it == values.constEnd() ? std::nullopt : std::optional(*it);
    }
    void setString(const QString &key, const QString &value) override
    {
        if (m_kind == Kind::fails)
            throw std::runtime_error("preferences unavailable");
        if (m_kind == Kind::normal)
            values.insert(key, value);
    }
    void remove(const QString &key) override { values.remove(key); }
    bool contains(const QString &key) const override { return values.contains(key); }

    // Public so that a test can put a stored value in place directly, even for a kind whose
    // setString would drop it.
    QHash<QString, QString> values;

private:
    Kind m_kind;
};
} // namespace

TEST(ListViewMode, storageKeysReadBackAsTheirModeAndAnythingElseAsList)
{
    // The match is exact: "Grid2" with a capital falls back to the list, as do an empty string, an
    // unknown word and no value at all.
    const std::pair<std::optional<QString>, ListViewMode> cases[] = {
        {std::nullopt, ListViewMode::list},   {u"list"_qs, ListViewMode::list},
        {u"grid2"_qs, ListViewMode::grid2},   {u"grid3"_qs, ListViewMode::grid3},
        {u"kanban"_qs, ListViewMode::kanban}, {u"compact"_qs, ListViewMode::compact},
        {u"Grid2"_qs, ListViewMode::list},    {u""_qs, ListViewMode::list},
        {u"table"_qs, ListViewMode::list},
    };
    for (const auto &[stored, mode] : cases)
        EXPECT_EQ(ListViewModeInfo::fromStorageKey(stored), mode) << stored.value_or(u"(none)"_qs).toStdString();
    // Round trip over the table of modes itself, so a mode added there is covered without a new
    // case above.
    for (const ListViewModeInfo &info : ListViewModeInfo::all())
        EXPECT_EQ(ListViewModeInfo::fromStorageKey(QString::fromLatin1(info.storageKey)), info.mode);
}

TEST(ListViewModeStore, aChosenModeIsStoredPerScreenAndOpensTheNextStart)
{
    TestScope scope;
    {
        // This store ends with the block, so what the later store knows can only have come from
        // the preferences.
        ListViewModeStore store(scope.preferences());
        EXPECT_EQ(store.mode(u"products"_qs), ListViewMode::list);
        store.setMode(u"products"_qs, ListViewMode::grid2);
        EXPECT_EQ(store.mode(u"products"_qs), ListViewMode::grid2);
        EXPECT_EQ(store.mode(u"categories"_qs), ListViewMode::list) << "one screen's choice is its own";
    }
    // The key is "list_view_mode." followed by the screen's key. Reading "categories" above must
    // not have written its default, so that key is still absent.
    EXPECT_EQ(scope.preferences().string(u"list_view_mode.products"_qs), u"grid2"_qs);
    EXPECT_FALSE(scope.preferences().contains(u"list_view_mode.categories"_qs));

    scope.preferences().setString(u"list_view_mode.contacts"_qs, u"kanban"_qs);
    // A word that names no mode, as a damaged or foreign value would be; it must open as the list.
    scope.preferences().setString(u"list_view_mode.taxes"_qs, u"mosaic"_qs);
    ListViewModeStore nextStart(scope.preferences());
    EXPECT_EQ(nextStart.mode(u"products"_qs), ListViewMode::grid2);
    EXPECT_EQ(nextStart.mode(u"contacts"_qs), ListViewMode::kanban);
    EXPECT_EQ(nextStart.mode(u"taxes"_qs), ListViewMode::list);
}

TEST(ListViewModeStore, everyViewOfAScreenHearsTheChange)
{
    FakePreferences prefs(FakePreferences::Kind::normal);
    ListViewModeStore store(prefs);
    std::vector<std::pair<QString, ListViewMode>> heard;
    QObject::connect(&store, &ListViewModeStore::changed,
                     [&](const QString &key, ListViewMode mode) { heard.emplace_back(key, mode); });
    store.setMode(u"contacts"_qs, ListViewMode::grid3);
    // The same mode a second time must not signal, so three calls give two entries.
    store.setMode(u"contacts"_qs, ListViewMode::grid3);
    store.setMode(u"users"_qs, ListViewMode::compact);
    ASSERT_EQ(heard.size(), 2u) << "choosing the current mode again changes nothing";
    EXPECT_EQ(heard[0], std::pair(u"contacts"_qs, ListViewMode::grid3));
    EXPECT_EQ(heard[1], std::pair(u"users"_qs, ListViewMode::compact));
}

TEST(ListViewModeStore, aChoiceMadeBeforeTheFirstReadIsNotReplacedByTheStoredMode)
{
    // The write is dropped, so the preferences still say grid2 when the mode is read. Only a store
    // that keeps the choice in memory, and does not load over it, can answer compact.
    FakePreferences prefs(FakePreferences::Kind::dropsWrites);
    prefs.values.insert(u"list_view_mode.products"_qs, u"grid2"_qs);
    ListViewModeStore store(prefs);
    store.setMode(u"products"_qs, ListViewMode::compact);
    EXPECT_EQ(store.mode(u"products"_qs), ListViewMode::compact);
}

TEST(ListViewModeStore, failingPreferencesNeverReachTheScreen)
{
    FakePreferences prefs(FakePreferences::Kind::fails);
    ListViewModeStore store(prefs);
    // The read throws inside the store, which has to answer with the default mode.
    EXPECT_EQ(store.mode(u"vouchers"_qs), ListViewMode::list);
    EXPECT_NO_THROW(store.setMode(u"vouchers"_qs, ListViewMode::grid3));
    // Neither the write nor a later read can succeed here, so this answer comes from the store's
    // memory.
    EXPECT_EQ(store.mode(u"vouchers"_qs), ListViewMode::grid3) << "kept for this run";
}

TEST(ListViewModeStore, theScopeKeepsOneStoreOnItsPreferencesAcrossSignIns)
{
    TestScope scope;
    AppScope &app = scope.appScope();
    app.syncEngine().pause();
    ListViewModeStore &store = app.service<ListViewModeStore>();
    store.setMode(u"products"_qs, ListViewMode::grid3);
    EXPECT_EQ(scope.preferences().string(u"list_view_mode.products"_qs), u"grid3"_qs);

    // A view mode is the device's, not the user's: a new sign-in finds the same store.
    await(app.authNotifier().setAuth(LoopbackServer::unansweredDomain(), u"token"_qs));
    ListViewModeStore &later = app.service<ListViewModeStore>();
    // The address is compared because the mode alone would prove little: a store built anew at
    // sign-in would read grid3 back from the preferences and look the same.
    EXPECT_EQ(&later, &store);
    EXPECT_EQ(later.mode(u"products"_qs), ListViewMode::grid3);
}
