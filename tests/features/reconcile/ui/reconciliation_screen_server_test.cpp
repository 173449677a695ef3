/*
 * Drives the real reconciliation page inside a router and a window, with the loopback server
 * behind it. Each test puts products on the server alone, opens the page, lets the page's own scan
 * settle, and then clicks as a user would. What happens next is asynchronous, so the tests wait on
 * visible state (a snack bar, a banner, a page that is no longer busy) and only then look at the
 * database, the report and the history. Reports and history live in the app scope and not in the
 * page, which lets the last test watch a batch end after its page has gone.
 */
#include "features/reconcile/ui/screens/reconciliation_screen.h"

#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/utils/share_service.h"
#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/data/reconcile_history.h"
#include "features/reconcile/data/reconcile_report_exporter.h"
#include "features/reconcile/data/reconcile_shop.h"
#include "features/reconcile/ui/widgets/divergence_card_view.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"
#include "features/reconcile/ui/widgets/reconcile_action_bar.h"
#include "features/reconcile/ui/widgets/reconcile_progress_banner.h"
#include "db_probe.h"
#include "fake_share_host.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_snack_bar.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

// The reconciliation page against a scan of the loopback server and the fixes it runs, as the
// staff drive it: a card's quick fix, a batch with its banner and outcome, the export, and
// leaving while a batch still runs.

namespace {

using json = nlohmann::ordered_json;

struct ScreenOnServer : ::testing::Test
{
    // Declared first so that it is destroyed last: the router's page builder holds a reference to
    // this shop's app scope.
    ReconcileShop shop;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;

    ScreenOnServer()
    {
        // Language and layout direction belong to the whole process, so they are set before a
        // widget is built and put back in the destructor, or later tests would run in Arabic.
        AppLocalizations::setActive(u"ar"_qs);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        // Called for its effect only: it shortens the waits of the reconciler that the page will
        // use, and the returned reference is not needed.
        shop.fastReconciler();
        AppScope &app = shop.scope.appScope();
        RouteTable table;
        table.routes = {
            {u"/settings"_qs, u"settings"_qs, u"Settings"_qs, [](const RouteState &) { return new QWidget; }},
            {u"/settings/reconcile"_qs, u"reconcile"_qs, u"ReconciliationScreen"_qs,
             [&app](const RouteState &) {
                 auto *page = new ReconciliationScreen(app);
                 page->setPassPause(std::chrono::milliseconds(1));
                 return page;
             }},
        };
        router = std::make_unique<Router>(std::move(table));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(420, 860);
        window->show();
        // Starting on the settings gives the page something to be opened over and, in the last
        // test, somewhere to go back to.
        router->go(u"/settings"_qs);
    }
    ~ScreenOnServer() override
    {
        VSnackBar::clear(window.get());
        // The window goes before the router, and the pages in the router's view go with it, since
        // adding the view to the layout made it the window's child. The shop is still alive at
        // that point.
        window.reset();
        router.reset();
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    // Null while another page is current, because the settings route builds a plain QWidget. The
    // wait in openScanned() depends on that.
    ReconciliationScreen *screen() { return qobject_cast<ReconciliationScreen *>(router->currentPage()); }
    std::shared_ptr<DivergenceReportNotifier> reports()
    {
        return shop.scope.appScope().service<DivergenceReportNotifier>();
    }

    // Pushes the page over the settings and lets its own scan of the server end.
    ReconciliationScreen *openScanned()
    {
        router->go(u"/settings/reconcile"_qs);
        // A function that returns a value cannot use the ASSERT macros, so a timeout is only
        // recorded here and each caller checks the pointer itself.
        EXPECT_TRUE(waitUntil([&] { return screen() && settled(*screen()); }));
        return screen();
    }
    static bool settled(const ReconciliationScreen &page)
    {
        // Both halves are needed: the page still shows its data while a batch or an export keeps
        // it busy.
        return page.view() == ReconciliationScreen::View::data && !page.isBusy();
    }
    VSnackBar *snack()
    {
        VSnackBar *found = nullptr;
        // The assignment inside the condition keeps the pointer from the look that succeeded.
        // After a timeout it is null, which the callers assert on.
        waitUntil([&] { return (found = VSnackBar::shown(window.get())) != nullptr; });
        return found;
    }
    VConfirmDialog *dialog()
    {
        VConfirmDialog *found = nullptr;
        waitUntil([&] { return (found = window->findChild<VConfirmDialog *>()) != nullptr; });
        return found;
    }
    // The next page of the products' list comes late, so a fix that pulls them is seen running.
    void slowProductList(int delayMs)
    {
        // Both tests script this after the page's scan has settled and just before the batch
        // starts, so the delay falls on the batch and not on the scan.
        ScriptedReply slow = ScriptedReply::json(u"/api/v1/product/list"_qs, 200, json{{"products", json::array()}});
        slow.delayMs = delayMs;
        slow.afterHandling = true;
        shop.tenant().script(slow);
    }
    // Asks for the safe fixes and says yes.
    void startSafeBatch(ReconciliationScreen &page)
    {
        // A failed ASSERT leaves this helper but not the test that called it; the caller then
        // fails on its own wait for the banner.
        ASSERT_NE(page.actionBar(), nullptr);
        ASSERT_NE(page.actionBar()->fixSafeButton(), nullptr);
        QTest::mouseClick(page.actionBar()->fixSafeButton(), Qt::LeftButton);
        // The click alone starts nothing that counts as a batch: the fixes wait for the
        // confirmation given below.
        VConfirmDialog *asked = dialog();
        ASSERT_NE(asked, nullptr);
        asked->confirm();
    }
};

TEST_F(ScreenOnServer, AQuickFixPullsTheMissingRowSaysSoAndTheRescanFindsItInSync)
{
    shop.store().insertAt(u"product"_qs, 7, json{{"name", "شاي"}, {"selling_price", 5}});
    ReconciliationScreen *page = openScanned();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->cardModel()->rowCount(), 1);
    // A reference into the model's current report. It is read here, before the fix, because the
    // rescan puts another report in its place.
    const Divergence &missing = page->cardModel()->divergenceAt(0);
    EXPECT_EQ(missing.entity, u"products"_qs);
    EXPECT_EQ(missing.category, DivergenceCategory::onlyServer);
    EXPECT_EQ(missing.title(), u"شاي"_qs);
    ASSERT_NE(page->actionBar(), nullptr);
    EXPECT_EQ(page->actionBar()->fixSafeButton()->label(), u"إصلاح الآمن (1)"_qs);

    DivergenceCardView *cards = page->cards();
    // An empty rectangle would mean the card offers no quick fix, and the click would then land
    // elsewhere.
    const QRect fix = cards->quickFixRect(0);
    ASSERT_FALSE(fix.isEmpty());
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, fix.center());
    VSnackBar *said = snack();
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), u"تم الإصلاح بنجاح"_qs);
    // A settled page is not enough: it may still be showing the old scan when the snack bar
    // appears. The empty report is what shows that the rescan has been done.
    ASSERT_TRUE(waitUntil([&] { return settled(*page) && reports()->report()->divergences.empty(); }));
    EXPECT_EQ(reports()->report()->summary.inSyncCount, 1);
    EXPECT_EQ(count(shop.db, u"products"_qs, u"server_id = '7'"_qs), 1);
    ASSERT_NE(cards->emptyBanner(), nullptr);
    EXPECT_TRUE(cards->emptyBanner()->isVisible());
    // With nothing left to fix the bar is taken away, not just disabled.
    EXPECT_EQ(page->actionBar(), nullptr);
    // The fix must leave the sync engine running again, or later changes would stay in the queue.
    EXPECT_FALSE(shop.scope.appScope().syncEngine().isPaused());
}

TEST_F(ScreenOnServer, ABatchShowsItsBannerWhileItRunsAndItsOutcomeAfter)
{
    shop.store().insertAt(u"product"_qs, 7, json{{"name", "شاي"}});
    shop.store().insertAt(u"product"_qs, 8, json{{"name", "قهوة"}});
    ReconciliationScreen *page = openScanned();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->cardModel()->rowCount(), 2);
    // 300 ms is long enough for the banner and the disabled buttons to be looked at while the
    // batch is still pulling.
    slowProductList(300);
    startSafeBatch(*page);

    ASSERT_TRUE(waitUntil([&] { return page->progressBanner() != nullptr; }));
    EXPECT_TRUE(page->progressBanner()->isVisible());
    EXPECT_TRUE(page->isBusy());
    // A rescan or an export started now would work on a report that the batch is about to make
    // stale.
    EXPECT_FALSE(page->rescanButton()->isEnabled());
    EXPECT_FALSE(page->exportButton()->isEnabled());

    // Waits for the batch's own snack bar by its object name, so that another message shown
    // earlier is not taken for the outcome.
    ASSERT_TRUE(waitUntil([&] {
        VSnackBar *bar = VSnackBar::shown(window.get());
        return bar && bar->objectName() == u"reconcileBatchSnack";
    }));
    VSnackBar *outcome = VSnackBar::shown(window.get());
    // Both missing products were pulled, so the difference count goes from 2 to 0 and nothing is
    // left to lower the match below 100%.
    EXPECT_EQ(outcome->headline(), u"اكتمل الإصلاح — التطابق 100%"_qs);
    EXPECT_EQ(outcome->text(), u"قبل: \u20662\u2069 • بعد: \u20660\u2069 • فرق: \u2066-2\u2069"_qs);
    // The outcome can be on screen before the page has finished, so the banner and the cards are
    // checked only after it settles.
    ASSERT_TRUE(waitUntil([&] { return settled(*page); }));
    EXPECT_EQ(page->progressBanner(), nullptr);
    EXPECT_EQ(page->cardModel()->rowCount(), 0);
    EXPECT_EQ(count(shop.db, u"products"_qs), 2);
    const ReconcileHistoryState history = shop.scope.appScope().service<ReconcileHistoryNotifier>()->state();
    // Two fixes make one history entry, since the entry stands for the batch and counts its
    // successes.
    ASSERT_EQ(history.attempts.size(), 1u);
    EXPECT_EQ(history.attempts[0].succeeded, 2);
    EXPECT_EQ(history.attempts[0].trigger, u"applyAllSafe"_qs);
}

TEST_F(ScreenOnServer, TheExportedFileHoldsTheScanTheCardsShow)
{
    auto host = std::make_shared<FakeShareHost>();
    // Set before the export so that the file is handed to the fake, which keeps its path and bytes
    // for the checks below.
    shop.scope.appScope().service<ShareService>().setHost(host);
    shop.store().insertAt(u"product"_qs, 7, json{{"name", "شاي"}});
    ReconciliationScreen *page = openScanned();
    ASSERT_NE(page, nullptr);
    page->exportButton()->click();
    VSnackBar *said = snack();
    ASSERT_NE(said, nullptr);
    // Read right after the snack bar appears: by then the file has to have been shared, exactly
    // once.
    ASSERT_EQ(host->shared.size(), 1u);
    const QFileInfo written(host->shared[0].path);
    EXPECT_EQ(said->text(), u"تم حفظ التقرير: "_qs + written.fileName());
    EXPECT_EQ(written.absolutePath(),
              QDir(shop.scope.appScope().dataDir()).absoluteFilePath(QString::fromLatin1(ReconcileReportExporter::folderName)));
    // The snack bar may come before the page is free, so the button is checked after a wait.
    EXPECT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    EXPECT_TRUE(page->exportButton()->isEnabled());

    // The last argument turns parse exceptions off: broken text gives a discarded value, which the
    // is_object() check then reports as an ordinary failure.
    const json file = json::parse(host->shared[0].bytes.toStdString(), nullptr, false);
    ASSERT_TRUE(file.is_object());
    const json &scan = file["scan"];
    EXPECT_EQ(scan["divergence_count"], 1);
    EXPECT_EQ(scan["safe_auto_fixable"], 1);
    ASSERT_EQ(scan["divergences"].size(), 1u);
    EXPECT_EQ(scan["divergences"][0]["entity"], "products");
    // The id is exported as a string, although the server row was inserted with the number 7.
    EXPECT_EQ(scan["divergences"][0]["id"], "7");
    EXPECT_EQ(scan["divergences"][0]["title"], "شاي");
    EXPECT_EQ(scan["divergences"][0]["category"], "onlyServer");
    // Only a scan has run, so the list of attempts is there but empty.
    EXPECT_TRUE(file["reconcile_attempts"].empty());
    EXPECT_EQ(file["tenant"]["authenticated"], true);
}

TEST_F(ScreenOnServer, LeavingWhileABatchRunsLetsItFinishRecordAndRescan)
{
    shop.store().insertAt(u"product"_qs, 7, json{{"name", "شاي"}});
    ReconciliationScreen *page = openScanned();
    ASSERT_NE(page, nullptr);
    slowProductList(300);
    startSafeBatch(*page);
    ASSERT_TRUE(waitUntil([&] { return page->progressBanner() != nullptr; }));

    // A QPointer becomes null when its object is destroyed, so it can be asked about the page
    // after a plain pointer would dangle.
    QPointer<ReconciliationScreen> shown(page);
    router->go(u"/settings"_qs);
    ASSERT_TRUE(waitUntil([&] { return shown.isNull(); }));
    auto history = shop.scope.appScope().service<ReconcileHistoryNotifier>();
    // Shows that the page was destroyed while the delayed reply was still outstanding. If this
    // fails, the batch was too quick and the rest of the test proves nothing about leaving early.
    EXPECT_TRUE(history->state().attempts.empty()) << "the page went before the batch ended";

    // The rescan after the batch leaves the report without the row it pulled.
    ASSERT_TRUE(waitUntil([&] {
        // The attempt, the status and the empty report are checked together, because the attempt
        // can be recorded before the rescan has ended. The report is read only once the status
        // says there is data.
        return history->state().attempts.size() == 1 &&
               reports()->status() == DivergenceReportNotifier::Status::data && reports()->report()->divergences.empty();
    }));
    EXPECT_EQ(history->state().attempts[0].succeeded, 1);
    EXPECT_EQ(count(shop.db, u"products"_qs, u"server_id = '7'"_qs), 1);
    // The engine was held for the batch and has to be released even though the page that started
    // it no longer exists.
    EXPECT_FALSE(shop.scope.appScope().syncEngine().isPaused());
    // Nothing was said on a page that is gone.
    EXPECT_EQ(VSnackBar::shown(window.get()), nullptr);
}

} // namespace
