#include "app/ui/app_startup.h"

#include "child_scope.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

// One program per data folder: a second start on a folder that a running program holds stops
// with a message, and a program that ended without letting go does not keep the folder.

namespace {

// The child is this test program again, starting on the data folder in the first line of its
// orders, then holding it until it is killed ("hold") or ending at once ("try").
constexpr char kInstanceOrders[] = "VELTANO_INSTANCE_CHILD";

TestAsChild startOn(const QString &dataDir, const QString &mode)
{
    return TestAsChild(kInstanceOrders, {dataDir, mode}, u"AppStartupInstanceChild.*"_qs);
}

} // namespace

TEST(AppStartupInstanceChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kInstanceOrders);
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of AppStartupInstance";
    ASSERT_EQ(orders.size(), 2);
    AppStartup startup(orders[0]);
    QWidget *window = startup.start();
    if (startup.failed()) {
        const auto *english = window->findChild<QLabel *>(u"startupErrorEnglish"_qs);
        const auto *arabic = window->findChild<QLabel *>(u"startupErrorArabic"_qs);
        ASSERT_TRUE(english && arabic);
        sayToParent(("failed: " + english->text() + u" | "_qs + arabic->text()).toUtf8().constData());
        return;
    }
    sayToParent("started");
    if (orders[1] == u"hold")
        for (;;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
}

TEST(AppStartupInstance, aSecondProgramOnTheSameDataFolderStopsWithAMessageInBothLanguages)
{
    QTemporaryDir dir;
    AppStartup first(dir.path());
    first.start();
    ASSERT_FALSE(first.failed());

    TestAsChild second = startOn(dir.path(), u"try"_qs);
    const QByteArray refused =
        "failed: The program is already running on this data folder. Use the window that is open, or close it and "
        "start the program again. | البرنامج يعمل بالفعل على مجلد البيانات هذا. استخدم النافذة المفتوحة، أو أغلقها "
        "ثم أعد تشغيل البرنامج.";
    EXPECT_TRUE(second.waitForLine(refused)) << second.diagnostics().toStdString();
    EXPECT_TRUE(second.finished()) << second.diagnostics().toStdString();

    // Another data folder is another shop: nothing is in its way.
    QTemporaryDir other;
    TestAsChild elsewhere = startOn(other.path(), u"try"_qs);
    EXPECT_TRUE(elsewhere.waitForLine("started")) << elsewhere.diagnostics().toStdString();
}

TEST(AppStartupInstance, theFolderIsFreeOnceTheProgramHoldingItHasEndedHoweverItEnded)
{
    QTemporaryDir dir;
    {
        AppStartup closed(dir.path());
        closed.start();
        ASSERT_FALSE(closed.failed());
    }
    {
        TestAsChild killed = startOn(dir.path(), u"hold"_qs);
        ASSERT_TRUE(killed.waitForLine("started")) << killed.diagnostics().toStdString();
        ASSERT_TRUE(killed.kill());
    }
    AppStartup again(dir.path());
    again.start();
    EXPECT_FALSE(again.failed()) << "a killed program's claim is taken over";
}
