/*
 * Checks how the layout of the orders screen is turned into a stored text and back, and how a
 * controller keeps the choice. The controller reads the preferences when it is built and writes
 * them on each change tested here, so a second one built on the same preferences stands for a
 * restart. Unknown text and a failing store both end in the plain list.
 */
#include "features/orders/providers/orders_view_mode.h"

#include "core/storage/preferences.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <stdexcept>

namespace {

// Preferences that cannot be read or written, as a broken settings file behaves.
class BrokenPreferences : public Preferences
{
public:
    std::optional<QString> string(const QString &) const override { throw std::runtime_error("unreadable"); }
    void setString(const QString &, const QString &) override { throw std::runtime_error("read-only"); }
    void remove(const QString &) override {}
    bool contains(const QString &) const override { return false; }
};

TEST(OrdersViewMode, StorageKeysNameTheModesInOrder)
{
    // The first five are the known keys. A missing, empty, differently cased or unknown text falls
    // back to the list.
    const std::pair<std::optional<QString>, OrdersViewMode> cases[] = {
        {u"list"_qs, OrdersViewMode::list},       {u"grid2"_qs, OrdersViewMode::grid2},
        {u"grid3"_qs, OrdersViewMode::grid3},     {u"kanban"_qs, OrdersViewMode::kanban},
        {u"compact"_qs, OrdersViewMode::compact}, {std::nullopt, OrdersViewMode::list},
        {u""_qs, OrdersViewMode::list},           {u"Kanban"_qs, OrdersViewMode::list},
        {u"table"_qs, OrdersViewMode::list},
    };
    for (const auto &[text, mode] : cases)
        EXPECT_EQ(OrdersViewModeInfo::fromStorageKey(text), mode) << text.value_or(u"(none)"_qs).toStdString();
    // Fixes the number of modes, since the loop below would also pass on a shorter list.
    ASSERT_EQ(OrdersViewModeInfo::all().size(), 5);
    for (const OrdersViewModeInfo &info : OrdersViewModeInfo::all())
        EXPECT_EQ(OrdersViewModeInfo::fromStorageKey(QString::fromLatin1(info.storageKey)), info.mode);
    EXPECT_EQ(OrdersViewModeInfo::of(OrdersViewMode::grid2).label(true), u"شبكة (٢)"_qs);
    EXPECT_EQ(OrdersViewModeInfo::of(OrdersViewMode::grid3).label(false), u"Grid (3)"_qs);
}

TEST(OrdersViewMode, TheChosenLayoutIsThereAfterARestart)
{
    TestScope scope;
    {
        // Lives only inside this block, so the later controller can learn the mode from the
        // preferences alone.
        OrdersViewModeController first(scope.preferences());
        EXPECT_EQ(first.mode(), OrdersViewMode::list);
        QSignalSpy changed(&first, &OrdersViewModeController::changed);
        first.setMode(OrdersViewMode::kanban);
        EXPECT_EQ(first.mode(), OrdersViewMode::kanban);
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_EQ(scope.preferences().string(u"orders.view_mode"_qs), u"kanban"_qs);
    OrdersViewModeController restarted(scope.preferences());
    EXPECT_EQ(restarted.mode(), OrdersViewMode::kanban);

    // A stored text that names no mode must not stop the controller from starting.
    scope.preferences().setString(u"orders.view_mode"_qs, u"mosaic"_qs);
    EXPECT_EQ(OrdersViewModeController(scope.preferences()).mode(), OrdersViewMode::list);
}

TEST(OrdersViewMode, ABrokenStoreKeepsTheListAndTheChoiceForThisRun)
{
    BrokenPreferences broken;
    OrdersViewModeController controller(broken);
    // Reading threw while the controller was built; the exception stays inside.
    EXPECT_EQ(controller.mode(), OrdersViewMode::list);
    // Saving throws too, yet the mode has to change for as long as the controller lives.
    controller.setMode(OrdersViewMode::compact);
    EXPECT_EQ(controller.mode(), OrdersViewMode::compact);
}

} // namespace
