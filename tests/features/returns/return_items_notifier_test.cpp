#include "features/returns/providers/return_items_notifier.h"

#include "core/app_scope.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

// The lines of the return form: one list for the whole scope, each change announced.

namespace {

ReturnItemInput line(const QString &productId, double quantity)
{
    return ReturnItemInput{productId, u"Item "_qs + productId, quantity, 10, 6, 1.5, 0};
}

QStringList productsOf(const ReturnItemsNotifier &notifier)
{
    QStringList ids;
    for (const ReturnItemInput &item : notifier.items())
        ids << item.productId;
    return ids;
}

TEST(ReturnItemsNotifier, keepsTheLinesInOrderAndAnnouncesEachChange)
{
    TestScope scope;
    ReturnItemsNotifier &notifier = scope.appScope().service<ReturnItemsNotifier>();
    QSignalSpy changes(&notifier, &ReturnItemsNotifier::changed);
    EXPECT_TRUE(notifier.items().empty());

    notifier.addItem(line(u"a"_qs, 2));
    notifier.addItem(line(u"b"_qs, 1));
    notifier.addItem(line(u"c"_qs, 3));
    EXPECT_EQ(productsOf(notifier), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_DOUBLE_EQ(notifier.items()[0].quantity, 2);
    EXPECT_DOUBLE_EQ(notifier.items()[0].tax, 1.5);

    notifier.removeItem(1);
    EXPECT_EQ(productsOf(notifier), (QStringList{u"a"_qs, u"c"_qs}));
    // A position the list does not have changes nothing and says nothing.
    notifier.removeItem(5);
    notifier.removeItem(-1);
    EXPECT_EQ(changes.count(), 4);

    // The order list fills the same list the form then reads.
    EXPECT_EQ(&scope.appScope().service<ReturnItemsNotifier>(), &notifier);
    notifier.clear();
    EXPECT_TRUE(notifier.items().empty());
    EXPECT_EQ(changes.count(), 5);
}

} // namespace
