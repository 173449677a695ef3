/*
 * Puts the reconciliation page in a real router and window, backed by a loopback server and a
 * signed-in test scope, and checks what it shows and how it answers clicks. The fixture sets this
 * up; open() goes to the page and waits out the scan it starts by itself, and show() then
 * publishes a handmade report through the shared DivergenceReportNotifier, which the page follows.
 * The order matters: a report published while that first scan still runs could be replaced by the
 * scan's own result. Dialogs and sheets are looked up under the window, not under the page.
 */
#include "features/reconcile/ui/screens/reconciliation_screen.h"

#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/data/reconcile_batch_run.h"
#include "features/reconcile/data/reconcile_history.h"
#include "features/reconcile/ui/widgets/category_chips.h"
#include "features/reconcile/ui/widgets/divergence_card_view.h"
#include "features/reconcile/ui/widgets/divergence_detail_sheet.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"
#include "features/reconcile/ui/widgets/in_sync_banner.h"
#include "features/reconcile/ui/widgets/reconcile_action_bar.h"
#include "features/reconcile/ui/widgets/reconcile_note.h"
#include "features/reconcile/ui/widgets/reconcile_progress_banner.h"
#include "features/settings/ui/screens/settings_screen.h"
#include "loopback_server.h"
#include "reconcile_fixtures.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

// The reconciliation page as a shop's staff meet it: opened from the settings, reading the
// report a scan leaves, filtering it, asking before a batch, and leaving.

using namespace reconcile_fixtures;

namespace {

struct ReconciliationScreenTest : ::testing::Test
{
    // The scope comes first because the server is built from it and the route builders keep a
    // reference to its AppScope. Members are destroyed in reverse order, so the scope outlives the
    // router and the pages built through it.
    TestScope scope;
    LoopbackServer server{scope};
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;

    ReconciliationScreenTest()
    {
        // The checks compare Arabic texts, so language and direction are set before a widget is
        // built. Both outlast the fixture object, which is why the destructor puts them back for
        // the tests that follow in the same run.
        AppLocalizations::setActive(u"ar"_qs);
        QGuiApplication::setLayoutDirection(Qt::RightToLeft);
        server.signInDemo(scope);
        scope.appScope().syncEngine().pause();
        AppScope &app = scope.appScope();
        RouteTable table;
        table.routes = {
            {u"/settings"_qs, u"settings"_qs, u"SettingsScreen"_qs,
             [&app](const RouteState &) { return new SettingsScreen(app); }},
            {SettingsScreen::reconcilePath, u"reconcile"_qs, u"ReconciliationScreen"_qs,
             [&app](const RouteState &) { return new ReconciliationScreen(app); }},
        };
        router = std::make_unique<Router>(std::move(table));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window->resize(420, 860);
        // The window has to be shown: isVisible() on a child is true only while its ancestors are
        // visible too, and the in-sync banner is checked that way.
        window->show();
    }
    ~ReconciliationScreenTest() override
    {
        // Snack bars are cleared while their window still exists. The window goes next and takes
        // the router's view with it, since the layout made the view its child, and the router
        // follows. The language is dropped only after the window's widgets are gone.
        VSnackBar::clear(window.get());
        window.reset();
        router.reset();
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    std::shared_ptr<DivergenceReportNotifier> reports() { return scope.appScope().service<DivergenceReportNotifier>(); }
    ReconciliationScreen *screen() { return qobject_cast<ReconciliationScreen *>(router->currentPage()); }

    // Opens the page and lets its own first scan end.
    ReconciliationScreen *open()
    {
        router->go(u"/settings/reconcile"_qs);
        // Leaving both loading and absent means the scan has ended, in data or in error. Either
        // will do, since the tests publish their own state next. EXPECT does not stop the test, so
        // after a timeout this may return null and callers assert on the result.
        EXPECT_TRUE(waitUntil([&] {
            return screen() && screen()->view() != ReconciliationScreen::View::loading &&
                   screen()->view() != ReconciliationScreen::View::absent;
        }));
        return screen();
    }
    void show(std::shared_ptr<const DivergenceReport> report)
    {
        reports()->publish(DivergenceReportNotifier::Status::data, std::move(report));
        QCoreApplication::processEvents();
    }
    VConfirmDialog *dialog()
    {
        VConfirmDialog *found = nullptr;
        // A timeout leaves the pointer null, so callers assert on that instead of on the wait.
        waitUntil([&] { return (found = window->findChild<VConfirmDialog *>()) != nullptr; });
        return found;
    }
};

// A changed contact to confirm, a voucher only a person can judge, and two products the device
// never pulled.
std::shared_ptr<DivergenceReport> shopReport()
{
    // The counts in the tests follow from these four: 2 safe pulls, 2 + 1 = 3 that a batch can
    // fix, and 1 left to a person. The voucher stands first, and the test that clicks card 0 needs
    // that card to be the manual one.
    return report({
        divergence(u"vouchers"_qs, u"77"_qs, DivergenceCategory::onlyLocal, DivergenceSeverity::manual,
                   DivergenceFixAction::manual, u"سند receipt #77"_qs),
        divergence(u"contacts"_qs, u"12"_qs, DivergenceCategory::modifiedDiffers, DivergenceSeverity::needsConfirm,
                   DivergenceFixAction::overwriteFromServer, u"سارة"_qs),
        safePull(u"products"_qs, u"501"_qs, u"شاي أخضر"_qs),
        safePull(u"products"_qs, u"502"_qs, u"قهوة"_qs),
    });
}

} // namespace

TEST_F(ReconciliationScreenTest, TheSettingsRowOpensThePageWhichScansAtOnce)
{
    // This test goes in by a click on the settings row instead of open(), so that the row's own
    // navigation is covered. The later wait is for the scan to have begun, not to have ended.
    router->go(u"/settings"_qs);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<SettingsScreen *>(router->currentPage()) != nullptr; }));
    auto *settings = qobject_cast<SettingsScreen *>(router->currentPage());
    ASSERT_NE(settings->reconcileEntry(), nullptr);
    EXPECT_EQ(settings->findChild<VText *>(u"reconcileEntryTitle"_qs)->text(), u"سجل التطابق"_qs);
    QTest::mouseClick(settings->reconcileEntry(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));
    // The first scan leaves the page's buttons free: it shows as the loading body only.
    ASSERT_TRUE(waitUntil([&] { return reports()->status() != DivergenceReportNotifier::Status::absent; }));
    EXPECT_FALSE(screen()->isBusy());
    EXPECT_TRUE(screen()->rescanButton()->isEnabled());
    EXPECT_TRUE(screen()->exportButton()->isEnabled());
    EXPECT_EQ(router->currentLocation(), u"/settings/reconcile"_qs);
}

TEST_F(ReconciliationScreenTest, EachStateOfTheReportHasItsBody)
{
    ReconciliationScreen *page = open();
    ASSERT_NE(page, nullptr);

    // These states go straight to the notifier with no event pass after them, so the page has to
    // switch its body within the publish call.
    reports()->publish(DivergenceReportNotifier::Status::absent);
    EXPECT_EQ(page->view(), ReconciliationScreen::View::absent);
    EXPECT_EQ(page->emptyHint()->title(), u"اضغط \"مسح\" لبدء مقارنة الجهاز مع السيرفر"_qs);

    reports()->publish(DivergenceReportNotifier::Status::loading);
    EXPECT_EQ(page->view(), ReconciliationScreen::View::loading);
    EXPECT_EQ(page->findChild<VText *>(u"reconcileLoadingText"_qs)->text(),
              u"يتم الآن مقارنة البيانات مع السيرفر..."_qs);

    reports()->publish(DivergenceReportNotifier::Status::error, {}, u"no such table: sync_archive"_qs);
    EXPECT_EQ(page->view(), ReconciliationScreen::View::error);
    EXPECT_EQ(page->errorState()->textLabel()->text(), u"no such table: sync_archive"_qs);
    EXPECT_EQ(page->errorState()->retryButton()->label(), u"إعادة المحاولة"_qs);

    show(report({}, 40));
    EXPECT_EQ(page->view(), ReconciliationScreen::View::data);
    ASSERT_NE(page->cards()->emptyBanner(), nullptr);
    EXPECT_TRUE(page->cards()->emptyBanner()->isVisible());
    EXPECT_EQ(page->actionBar(), nullptr);
    EXPECT_EQ(page->findChild<VText *>(u"reconcilePercentage"_qs)->text(), u"100.0%"_qs);
}

TEST_F(ReconciliationScreenTest, ChipsNarrowTheCardsAndTheBarCountsWhatCanBeFixed)
{
    ReconciliationScreen *page = open();
    ASSERT_NE(page, nullptr);
    show(shopReport());
    EXPECT_EQ(page->cardModel()->rowCount(), 4);
    ReconcileActionBar *bar = page->actionBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->fixSafeButton()->label(), u"إصلاح الآمن (2)"_qs);
    // Safe and to-be-confirmed differences add up here, 2 + 1 = 3. The manual voucher is in
    // neither button's count and gets its own line.
    EXPECT_EQ(bar->fixAllButton()->label(), u"إصلاح كل المشاكل (3)"_qs);
    EXPECT_EQ(bar->manualLine()->text(), u"⚠️ 1 عنصر يحتاج مراجعة يدوية"_qs);

    auto *chip = page->findChild<CategoryChip *>(u"reconcileCategory_onlyServer"_qs);
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(page->categoryFilter(), DivergenceCategory::onlyServer);
    EXPECT_EQ(page->cardModel()->rowCount(), 2);
    auto *entity = page->findChild<QAbstractButton *>(u"reconcileEntity_vouchers"_qs);
    ASSERT_NE(entity, nullptr);
    QTest::mouseClick(entity, Qt::LeftButton);
    // A card must match both filters. The one voucher is onlyLocal, so with onlyServer still
    // chosen nothing is left; matching either filter would leave 3 cards.
    EXPECT_EQ(page->cardModel()->rowCount(), 0);
    // Filters that leave no card do not claim the device agrees with the server.
    EXPECT_EQ(page->cards()->emptyBanner(), nullptr);

    // A rescan keeps the filters; a category gone from the report stays chosen without its chip.
    show(report({divergence(u"vouchers"_qs, u"1"_qs, DivergenceCategory::duplicateLocal, DivergenceSeverity::safe,
                            DivergenceFixAction::mergeDuplicates, u"سند"_qs)}));
    EXPECT_EQ(page->categoryFilter(), DivergenceCategory::onlyServer);
    EXPECT_EQ(page->entityFilter(), u"vouchers"_qs);
    EXPECT_EQ(page->cardModel()->rowCount(), 0);
    // findChild also finds hidden children, so null means that the chip has left the page's tree,
    // not merely that it is out of sight.
    EXPECT_EQ(page->findChild<CategoryChip *>(u"reconcileCategory_onlyServer"_qs), nullptr);
    auto *all = page->findChild<CategoryChip *>(u"reconcileCategoryAll"_qs);
    ASSERT_NE(all, nullptr);
    // This chip must not look chosen, because the onlyServer filter is still at work even though
    // its own chip is gone.
    EXPECT_FALSE(all->isSelected());

    // Nothing but manual differences: no bar at all.
    show(report({divergence(u"vouchers"_qs, u"77"_qs, DivergenceCategory::onlyLocal, DivergenceSeverity::manual,
                            DivergenceFixAction::manual, u"سند"_qs)}));
    EXPECT_EQ(page->actionBar(), nullptr);
    // Only differences to confirm: the bar without its safe button.
    show(report({divergence(u"contacts"_qs, u"12"_qs, DivergenceCategory::modifiedDiffers,
                            DivergenceSeverity::needsConfirm, DivergenceFixAction::overwriteFromServer, u"سارة"_qs)}));
    ASSERT_NE(page->actionBar(), nullptr);
    EXPECT_EQ(page->actionBar()->fixSafeButton(), nullptr);
    EXPECT_EQ(page->actionBar()->manualLine(), nullptr);
}

TEST_F(ReconciliationScreenTest, ABatchIsAskedForFirstAndACancelStartsNothing)
{
    ReconciliationScreen *page = open();
    ASSERT_NE(page, nullptr);
    show(shopReport());

    QTest::mouseClick(page->actionBar()->fixSafeButton(), Qt::LeftButton);
    VConfirmDialog *safe = dialog();
    ASSERT_NE(safe, nullptr);
    EXPECT_EQ(safe->title(), u"إصلاح تلقائي"_qs);
    EXPECT_EQ(
        safe->message(),
        u"سيتم تطبيق الإصلاحات الآمنة فقط (2 عنصر). هذه العمليات لا تمس البيانات الحالية — تسحب المفقود وتدمج المكرر فقط."_qs);
    EXPECT_EQ(safe->confirmButton()->label(), u"متابعة"_qs);
    safe->cancel();
    // Waiting for the dialog to leave the tree keeps the next dialog() call from finding this one
    // again. Its pointer must not be used from here on.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() == nullptr; }));
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(page->progressBanner(), nullptr);

    QTest::mouseClick(page->actionBar()->fixAllButton(), Qt::LeftButton);
    VConfirmDialog *all = dialog();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->title(), u"إصلاح كل المشاكل"_qs);
    EXPECT_TRUE(all->message().startsWith(u"سيتم إصلاح 3 فرق بالكامل"_qs));
    EXPECT_TRUE(all->isDestructive());
    EXPECT_EQ(all->confirmButton()->label(), u"نعم، إصلاح الكل"_qs);
    auto *manual = all->findChild<ReconcileNote *>(u"reconcileFixAllManual"_qs);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->text()->text(), u"⚠️ 1 عنصر يحتاج مراجعة يدوية ولن يُلمس."_qs);
    // The first dialog was closed by cancel(), this one by dismiss(): both ways out must count as
    // a no.
    all->dismiss();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() == nullptr; }));
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(page->progressBanner(), nullptr);
    EXPECT_TRUE(scope.appScope().service<ReconcileHistoryNotifier>()->state().attempts.empty());
}

TEST_F(ReconciliationScreenTest, ACardOpensItsSheetAndAManualOneOffersNoFix)
{
    ReconciliationScreen *page = open();
    ASSERT_NE(page, nullptr);
    show(shopReport());
    DivergenceCardView *cards = page->cards();
    // The click goes to the viewport, at the centre of card 0's rectangle. The missing fix button
    // proves something only if that card is the manual voucher.
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->cardRect(0).center());
    ASSERT_TRUE(waitUntil([&] { return DivergenceDetailSheet::shown(window.get()) != nullptr; }));
    DivergenceDetailSheet *sheet = DivergenceDetailSheet::shown(window.get());
    EXPECT_EQ(sheet->fixButton(), nullptr);
    sheet->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return DivergenceDetailSheet::shown(window.get()) == nullptr; }));
    EXPECT_FALSE(page->isBusy());
}

TEST_F(ReconciliationScreenTest, OnAWideWindowTheHeaderRowsStandOverTheCards)
{
    ReconciliationScreen *page = open();
    ASSERT_NE(page, nullptr);
    window->resize(1280, 860);
    show(shopReport());
    QCoreApplication::processEvents();
    DivergenceCardView *cards = page->cards();
    const QRect column = cards->cardRect(0);
    ASSERT_FALSE(column.isEmpty());
    for (const char *name : {"reconcileSummary", "reconcileCategoryChips", "reconcileEntityBar"}) {
        auto *row = page->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        // mapTo needs the viewport to be an ancestor of the row, so the header rows live inside
        // the card view and can be compared in its coordinates. Both rectangles use QRect's
        // inclusive right edge, left + width - 1, so the edges compare directly.
        const QRect placed(row->mapTo(cards->viewport(), QPoint(0, 0)), row->size());
        EXPECT_EQ(placed.left(), column.left()) << name;
        EXPECT_EQ(placed.right(), column.right()) << name;
    }
}

// The action bar comes and goes with the reports a batch's rescans bring: the banner stays on
// the body's bottom edge, in view.
TEST_F(ReconciliationScreenTest, TheProgressBannerKeepsToTheBottomOfTheBodyAsTheBarComesAndGoes)
{
    ReconciliationScreen *page = open();
    ASSERT_NE(page, nullptr);
    page->setProgress(ReconcileProgress{1, 3, u"سحب products"_qs});
    // The first report has fixable differences and brings the action bar; the empty one takes it
    // away again. The progress set above stays the same throughout.
    for (const std::shared_ptr<DivergenceReport> &next : {shopReport(), report({})}) {
        show(next);
        QCoreApplication::processEvents();
        ReconcileProgressBanner *banner = page->progressBanner();
        ASSERT_NE(banner, nullptr);
        const QWidget *body = banner->parentWidget();
        // QRect::bottom() is inclusive, top + height - 1: a banner 40 high at y 560 in a body 600
        // high ends at 599. On failure the printed count, 4 or 0, tells which report was showing.
        EXPECT_EQ(banner->geometry().bottom(), body->height() - 1) << next->divergences.size();
        EXPECT_EQ(banner->width(), body->width());
    }
}
