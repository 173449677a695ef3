/*
 * Opens the goods report screens in a window signed in to a loopback server and checks both ends:
 * what the screen shows and which requests reached the server. A test opens a screen, waits with
 * settled for its fetch to end on the expected view, then compares the rows with the figures kept
 * in ReportState or reads the recorded queries. Scripted replies bring failures, slow answers and
 * special rows. The figures live in ReportState and not in the screen, so a deleted screen leaves
 * them to the next one.
 */
#include "features/reports/ui/screens/inventory_report_screen.h"
#include "features/reports/ui/screens/purchased_goods_screen.h"
#include "features/reports/ui/screens/sales_performance_screen.h"
#include "features/reports/ui/screens/sold_goods_screen.h"

#include "app/app_routes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/sync/sync_engine.h"
#include "core/utils/number_text.h"
#include "shared/widgets/v_sheet.h"
#include "features/orders/data/order_query_rows.h"
#include "features/reports/data/server_record_ids.h"
#include "features/reports/data/sold_goods_repository.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"
#include "features/reports/ui/widgets/goods_line_sheet.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "features/reports/goods_report_fixture.h"
#include "local_zone.h"
#include "loopback_server.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "wait_until.h"

#include "purchase_invoices_table.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

using json = nlohmann::ordered_json;
using View = ServerReportFrame::View;

// A window signed in to the loopback tenant, its engine paused, showing one report screen.
class GoodsReportScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screens' shared messages in English; the language before is given back after.
        if (const AppLocalizations *before = AppLocalizations::of())
            m_language = before->languageCode();
        AppLocalizations::setActive(u"en"_qs);
        scope.appScope().syncEngine().pause();
        server.signInDemo(scope);
        seeded = GoodsReportFixture::seed(server.demoTenant().push);
        window.resize(1000, 900);
        // The layout installs itself on the window, which then owns it; open relies on
        // window.layout() being there.
        new QVBoxLayout(&window);
        window.show();
    }

    // An empty m_language means that no localization was active before SetUp, so there is none to
    // give back.
    void TearDown() override
    {
        if (m_language.isEmpty())
            AppLocalizations::clearActive();
        else
            AppLocalizations::setActive(m_language);
    }

    template <class Screen> Screen *open()
    {
        // The window is the parent, so the screen goes with it unless the test deletes it earlier.
        auto *screen = new Screen(scope.appScope(), &window);
        window.layout()->addWidget(screen);
        return screen;
    }

    // Waits until the screen's frame shows `view` with no fetch under way.
    template <class Figures> bool settled(ServerReportFrame *frame, View view)
    {
        // Both conditions are needed: while a report is fetched again the old view can stay, so
        // the right view alone does not mean the answer has come. Figures must be the type behind
        // this screen, or the loading half looks at another report.
        Figures &figures = scope.appScope().service<ReportState>().kept<Figures>();
        return waitUntil([&] { return !figures.loading() && frame->view() == view; });
    }

    // Takes the path without the API prefix. Refused requests are in the list too, which lets
    // tests count attempts as well as successes.
    QList<RecordedRequest> asked(const QString &path) { return server.server().requestsTo(u"/api/v1"_qs + path); }

    // Opens the report a second before midnight, then fetches it again past midnight: the two
    // queries it sent.
    template <class Screen, class Figures> QStringList queriesAcrossMidnight(const QString &path)
    {
        DateTime now = DateTime::parseLocal(u"2025-03-31 23:59:59"_qs);
        // The lambda refers to the local variable, so the assignment below moves the clock for the
        // screen that is already open.
        scope.appScope().service<ReportState>().setClock([&now] { return now; });
        auto *screen = open<Screen>();
        EXPECT_TRUE(settled<Figures>(screen->frame(), View::rows));
        now = DateTime::parseLocal(u"2025-04-01 00:00:30"_qs);
        screen->frame()->fetchAgain();
        // Rows from the first answer are already on screen, so the second request is awaited
        // before settled is asked again. The count of 2 holds only if the test has not asked for
        // this path before.
        EXPECT_TRUE(waitUntil([&] { return asked(path).size() == 2; }));
        EXPECT_TRUE(settled<Figures>(screen->frame(), View::rows));
        delete screen;
        // The clock must not outlive the variable it refers to, so it is put back before
        // returning, after the screen that reads it is gone.
        scope.appScope().service<ReportState>().setClock(&DateTime::now);
        QStringList queries;
        for (const RecordedRequest &request : asked(path))
            queries << request.query;
        return queries;
    }

    // Finds the first line with the given pending state. canEdit has to hold for a line that is
    // not pending as well, so it does not mean the same as being pending. Call this only on a
    // settled report, because the kept value is dereferenced.
    int rowOf(SoldGoodsScreen *screen, bool pending)
    {
        const SoldGoodsData &data = *scope.appScope().service<ReportState>().kept<SoldGoodsFigures>().value();
        for (std::size_t i = 0; i < data.items.size(); ++i)
            if (data.items[i].isPending() == pending && data.items[i].canEdit())
                return int(i);
        ADD_FAILURE() << "no such line on " << screen->objectName().toStdString();
        return -1;
    }

    // Types into the dialog's first field as a user does.
    static void type(GoodsLineEditDialog *dialog, const QString &text)
    {
        QLineEdit *edit = dialog->field(0)->lineEdit();
        // Selecting all and pressing Backspace empties the field by key events. An empty text then
        // sends no further keys and leaves the field empty, which is how the empty case is typed.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    // Lets a reply delayed by the server arrive before the test's scope ends.
    static void letPass(int ms)
    {
        // The time passes inside waitUntil, as in the other waits here, so that the reply can be
        // handled meanwhile.
        QElapsedTimer timer;
        timer.start();
        waitUntil([&] { return timer.elapsed() >= ms; });
    }

    QString m_language;
    GoodsReportFixture::Seeded seeded;
    // Members are destroyed in reverse order: the window with its screens first, then the server,
    // and last the scope that both of them use.
    TestScope scope;
    LoopbackServer server{scope};
    QWidget window;
};

TEST_F(GoodsReportScreensTest, SoldGoodsShowTheServersLinesAndTotalsAndLockWhatIsNotPending)
{
    auto *screen = open<SoldGoodsScreen>();
    ASSERT_TRUE(settled<SoldGoodsFigures>(screen->frame(), View::rows));
    const SoldGoodsData &data = *scope.appScope().service<ReportState>().kept<SoldGoodsFigures>().value();
    // The pending order gives two lines and the completed one gives a third, though milk is in
    // both: lines are not merged by product.
    ASSERT_EQ(data.items.size(), 3u);
    EXPECT_EQ(screen->model()->rowCount(), int(data.items.size()));
    // Compared with the totals in the kept figures and not with fixed numbers: the screen has to
    // show what the server sent.
    EXPECT_EQ(screen->figure(0)->text(), QString::number(data.totalItems));
    EXPECT_EQ(screen->figure(2)->text(), QString::number(data.totalRevenue, 'f', 2));
    // Asked for the month to date.
    const QList<RecordedRequest> requests = asked(SoldGoodsRepository::reportPath);
    ASSERT_EQ(requests.size(), 1);
    // Quoted parts of the format are taken as they stand, and so are the digits 01: on 15 June
    // 2026 the query must start with from=2026-06-01&to=. The end date is left out of the check.
    EXPECT_TRUE(requests[0].query.startsWith(QDate::currentDate().toString(u"'from='yyyy-MM-01'&to='"_qs)));

    GoodsLineSheet *pending = screen->showItemActions(rowOf(screen, true));
    ASSERT_TRUE(pending);
    ASSERT_TRUE(pending->entry(u"soldGoodsEditQuantity"_qs));
    EXPECT_TRUE(pending->entry(u"soldGoodsEditQuantity"_qs)->isEnabled());
    VSheet::closeHolding(pending);
    GoodsLineSheet *done = screen->showItemActions(rowOf(screen, false));
    ASSERT_TRUE(done);
    // A line of a completed order has no edit entry at all, not a disabled one; a disabled entry
    // that says it is locked is there instead.
    EXPECT_FALSE(done->entry(u"soldGoodsEditQuantity"_qs));
    ASSERT_TRUE(done->entry(u"soldGoodsLocked"_qs));
    EXPECT_FALSE(done->entry(u"soldGoodsLocked"_qs)->isEnabled());
    VSheet::closeHolding(done);

    // Reopened, the kept report shows without a new request.
    delete screen;
    auto *again = open<SoldGoodsScreen>();
    // Checked without a wait: the kept figures must be on screen as soon as it is built.
    EXPECT_EQ(again->frame()->view(), View::rows);
    EXPECT_EQ(asked(SoldGoodsRepository::reportPath).size(), 1);
}

TEST_F(GoodsReportScreensTest, AnEditIsRefusedOnItsFieldOrByTheServerAndSavedOtherwise)
{
    auto *screen = open<SoldGoodsScreen>();
    ASSERT_TRUE(settled<SoldGoodsFigures>(screen->frame(), View::rows));
    const int row = rowOf(screen, true);
    // A copy and not a reference, since the fetch after the save replaces the list that this line
    // comes from.
    const SoldGoodsItem item = scope.appScope().service<ReportState>().kept<SoldGoodsFigures>().value()->items[std::size_t(row)];
    const QString path = u"/report/sold-goods/"_qs + item.id + u"/line"_qs;
    GoodsLineEditDialog *dialog = screen->showEditLineDialog(item);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->field(0)->lineEdit()->text(), NumberText::write(item.quantity));
    for (const QString &typed : {u""_qs, u"abc"_qs, u"0"_qs, u"-2"_qs, u"inf"_qs, u"nan"_qs}) {
        SCOPED_TRACE(typed.toStdString());
        type(dialog, typed);
        await(dialog->save());
        EXPECT_EQ(dialog->field(0)->errorText(), u"Quantity must be > 0"_qs);
        EXPECT_FALSE(dialog->isSaving());
    }
    // Six refused saves and no request: the quantity is checked before anything is sent.
    EXPECT_TRUE(asked(path).isEmpty());

    // The server refuses: the dialog stays with what was typed and Save can be pressed again.
    server.server().script(ScriptedReply::json(u"/api/v1"_qs + path, 422, json{{"message", "Order is locked"}}));
    type(dialog, u"5"_qs);
    await(dialog->save());
    EXPECT_EQ(asked(path).size(), 1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isSaving());
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    EXPECT_EQ(dialog->field(0)->lineEdit()->text(), u"5"_qs);
    ASSERT_TRUE(VSnackBar::shown(&window));
    EXPECT_EQ(asked(SoldGoodsRepository::reportPath).size(), 1) << "a refused edit fetches nothing";

    // Saved: the dialog goes and the report is fetched again, showing the server's line.
    QPointer<GoodsLineEditDialog> held(dialog);
    // The scripted 422 was spent on the save before, so this one reaches the server's own handling
    // with the same 5 still in the field.
    await(dialog->save());
    EXPECT_EQ(asked(path).size(), 2);
    EXPECT_EQ(asked(path).back().json(), (json{{"quantity", 5.0}}));
    // The dialog is deleted after a save. The QPointer turns null at that moment, while the plain
    // pointer may no longer be used.
    EXPECT_TRUE(waitUntil([&] { return !held; }));
    // One request from opening the screen and one from the accepted save.
    ASSERT_TRUE(waitUntil([&] { return asked(SoldGoodsRepository::reportPath).size() == 2; }));
    ASSERT_TRUE(settled<SoldGoodsFigures>(screen->frame(), View::rows));
    const SoldGoodsData &after = *scope.appScope().service<ReportState>().kept<SoldGoodsFigures>().value();
    // Found by id, so the test does not depend on the order of the lines in the new answer.
    const auto edited = std::find_if(after.items.begin(), after.items.end(), [&](const SoldGoodsItem &i) { return i.id == item.id; });
    ASSERT_NE(edited, after.items.end());
    EXPECT_DOUBLE_EQ(edited->quantity, 5.0);
}

TEST_F(GoodsReportScreensTest, RetryKeepsTheErrorOnScreenAndTheNewerFetchWins)
{
    const QString path = u"/api/v1"_qs + SoldGoodsRepository::reportPath;
    // Scripted before the screen is opened, because opening it sends the first request.
    server.server().script(ScriptedReply::json(path, 500, json{{"message", "down"}}));
    auto *screen = open<SoldGoodsScreen>();
    ASSERT_TRUE(settled<SoldGoodsFigures>(screen->frame(), View::error));

    // A slow answer first, then a quick one: the quick, newer one is what stays.
    ScriptedReply slow = ScriptedReply::json(path, 200, json{{"data", json::array({{{"id", "1-1"}, {"product_name", "Old"}}})}});
    // Held back for 300 ms, long enough for the next fetch to be asked and answered first.
    slow.delayMs = 300;
    server.server().script(slow);
    screen->frame()->fetchAgain();
    EXPECT_EQ(screen->frame()->view(), View::error) << "Retry leaves the error until its answer";
    // The slow reply must be taken by the second request. Fetching again only once that request
    // has reached the server leaves the third one to the seeded report.
    ASSERT_TRUE(waitUntil([&] { return asked(SoldGoodsRepository::reportPath).size() == 2; }));
    screen->frame()->fetchAgain();
    ASSERT_TRUE(settled<SoldGoodsFigures>(screen->frame(), View::rows));
    // 400 ms outlasts the 300 ms delay, so the old answer has had its chance to overwrite the
    // rows.
    letPass(400);
    // The old answer has a single line and the seeded report has three, so more than one row means
    // that the newer one stayed.
    ASSERT_GT(screen->model()->rowCount(), 1);
    EXPECT_NE(screen->model()->line(0).title, u"Old"_qs);
}

TEST_F(GoodsReportScreensTest, SortAndStatusAskTheServerAgain)
{
    auto *ranked = open<SalesPerformanceScreen>();
    ASSERT_TRUE(settled<SalesPerformanceFigures>(ranked->frame(), View::rows));
    // The rows on screen answer the descending question, so they give way at once, unlike the
    // error that stays through a Retry of the same question.
    ranked->setSort(u"asc"_qs);
    EXPECT_EQ(ranked->frame()->view(), View::loading) << "a new question shows the loading view";
    ASSERT_TRUE(settled<SalesPerformanceFigures>(ranked->frame(), View::rows));
    const QList<RecordedRequest> sorted = asked(SalesPerformanceRepository::reportPath);
    ASSERT_EQ(sorted.size(), 2);
    EXPECT_TRUE(sorted[0].query.endsWith(u"&sort=desc"_qs));
    EXPECT_TRUE(sorted[1].query.endsWith(u"&sort=asc"_qs));
    EXPECT_EQ(ranked->sortBar()->value(), u"asc"_qs);

    auto *stock = open<InventoryReportScreen>();
    ASSERT_TRUE(settled<InventoryReportFigures>(stock->frame(), View::rows));
    QTest::mouseClick(stock->chip(u"low"_qs), Qt::LeftButton);
    ASSERT_TRUE(settled<InventoryReportFigures>(stock->frame(), View::rows));
    const QList<RecordedRequest> filtered = asked(u"/report/inventory"_qs);
    ASSERT_EQ(filtered.size(), 2);
    // Without a status the query is empty, not a status with no value; the chip for that choice is
    // the one under the null string.
    EXPECT_EQ(filtered[0].query, u""_qs);
    EXPECT_EQ(filtered[1].query, u"status=low"_qs);
    EXPECT_TRUE(stock->chip(u"low"_qs)->isSelected());
    EXPECT_FALSE(stock->chip(QString())->isSelected());
}

// The server names orders and products by its own ids; the screens they open look up the device's.
TEST_F(GoodsReportScreensTest, AServerIdOpensTheLocalRecordThatCarriesIt)
{
    // The order's own id and its server id differ, so the result tells which of the two came back.
    OrderQueryRows::addOrder(scope.appScope().appDatabase(), {.id = u"local-order"_qs, .serverId = u"17"_qs});
    struct Case
    {
        QString serverId;
        QString expected;
    };
    // The local order carries 17. No order carries 18, so that id comes back unchanged, and an
    // empty id stays empty.
    for (const Case &c : {Case{u"17"_qs, u"local-order"_qs}, Case{u"18"_qs, u"18"_qs}, Case{u""_qs, u""_qs}}) {
        SCOPED_TRACE(c.serverId.toStdString());
        EXPECT_EQ(await(ServerRecordIds::localId(scope.appScope(), ServerRecordIds::Kind::order, c.serverId)), c.expected);
    }
    // The lookup stays within one kind: 17 belongs to an order, so as a product it is not found
    // and comes back as it is.
    EXPECT_EQ(await(ServerRecordIds::localId(scope.appScope(), ServerRecordIds::Kind::product, u"17"_qs)), u"17"_qs);
}

// Until a period is picked, a fetch made past midnight asks for the month to date of its moment,
// not of the day the screen opened.
TEST_F(GoodsReportScreensTest, AFetchPastMidnightAsksForTheNewMonthToDate)
{
    const LocalZone riyadh("Asia/Riyadh");
    // The second query both starts and ends on 1 April: at 00:00:30 the new month is one day long.
    const QStringList march{u"from=2025-03-01&to=2025-03-31"_qs, u"from=2025-04-01&to=2025-04-01"_qs};
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((queriesAcrossMidnight<SoldGoodsScreen, SoldGoodsFigures>(SoldGoodsRepository::reportPath)), march);
    EXPECT_EQ((queriesAcrossMidnight<PurchasedGoodsScreen, PurchasedGoodsFigures>(PurchasedGoodsRepository::reportPath)),
              march);
    EXPECT_EQ((queriesAcrossMidnight<SalesPerformanceScreen, SalesPerformanceFigures>(
                  SalesPerformanceRepository::reportPath)),
              (QStringList{march[0] + u"&sort=desc"_qs, march[1] + u"&sort=desc"_qs}));
}

// A product with variants opens to its variants' rows at a tap, and closes at the next; a product
// without them has no rows under it.
TEST_F(GoodsReportScreensTest, AProductWithVariantsExpandsToItsRows)
{
    server.server().script(ScriptedReply::json(
        u"/api/v1/report/inventory"_qs, 200,
        json{{"data",
              {{{"name", "Shirt"},
                {"quantity", 7},
                {"has_variants", true},
                {"variants", {{{"name", "Small"}, {"quantity", 5}}, {{"name", "Large"}, {"quantity", 0}}}}},
               {{"name", "Soap"}, {"quantity", 40}, {"unit", "pcs"}}}}}));
    auto *stock = open<InventoryReportScreen>();
    ASSERT_TRUE(settled<InventoryReportFigures>(stock->frame(), View::rows));
    QTreeView *tree = stock->tree();
    ASSERT_EQ(stock->model()->rowCount(), 2);
    const QModelIndex shirt = stock->model()->index(0, 0);
    const QModelIndex soap = stock->model()->index(1, 0);
    ASSERT_EQ(stock->model()->rowCount(shirt), 2);
    EXPECT_EQ(stock->model()->index(0, 0, shirt).data(Qt::DisplayRole).toString(), u"Small"_qs);
    // A variant with a quantity of 0 still gets its row.
    EXPECT_EQ(stock->model()->index(1, 0, shirt).data(Qt::DisplayRole).toString(), u"Large"_qs);
    EXPECT_EQ(stock->model()->rowCount(soap), 0);
    EXPECT_FALSE(tree->isExpanded(shirt));

    const auto tap = [&](const QModelIndex &index) {
        // The click goes to the viewport, which receives an item view's mouse events and in whose
        // coordinates visualRect answers.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
    };
    tap(shirt);
    EXPECT_TRUE(tree->isExpanded(shirt));
    // A row under a closed parent has no valid rectangle, so this tells that the last variant is
    // really laid out.
    EXPECT_TRUE(tree->visualRect(stock->model()->index(1, 0, shirt)).isValid()) << "the variants' rows are shown";
    tap(soap);
    EXPECT_FALSE(tree->isExpanded(soap));
    tap(shirt);
    EXPECT_FALSE(tree->isExpanded(shirt));
}

// "Open Invoice" opens the purchase invoice's own page, on the device's record of the server's id
// (the id itself when no record here carries it).
TEST_F(GoodsReportScreensTest, OpenInvoiceOpensThePurchaseInvoiceOfTheLine)
{
    CurrentUserProfile admin;
    admin.roleId = CurrentUserProfile::superAdminRoleId;
    scope.appScope().currentUserProfile().setProfile(admin);
    // Only the draft gets a record on the device, so the loop meets both outcomes: the draft opens
    // as pi-local, the approved invoice under the server's id.
    PurchaseInvoicesCompanion local = PurchaseInvoicesCompanion::insert(u"pi-local"_qs, u"PI-draft"_qs);
    local.serverId = QString::number(seeded.draft);
    await(scope.database().insert(local));
    std::unique_ptr<Router> router = AppRoutes::makeRouter(scope.appScope());
    window.layout()->addWidget(router->view());
    router->go(u"/reports/purchased-goods"_qs);
    // The router built this screen, not open, so it is looked up by type inside the window.
    auto *screen = window.findChild<PurchasedGoodsScreen *>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(settled<PurchasedGoodsFigures>(screen->frame(), View::rows));
    const PurchasedGoodsData &data = *scope.appScope().service<ReportState>().kept<PurchasedGoodsFigures>().value();
    for (std::size_t row = 0; row < data.items.size(); ++row) {
        // These are references into the kept figures, so the loop relies on the report not being
        // fetched again when its page comes back.
        const PurchasedGoodsItem &item = data.items[row];
        const QString expected = u"/purchase-invoices/"_qs + (item.isDraft() ? u"pi-local"_qs : item.invoiceId);
        SCOPED_TRACE(expected.toStdString());
        GoodsLineSheet *sheet = screen->showItemActions(int(row));
        ASSERT_TRUE(sheet);
        QAbstractButton *open = sheet->entry(u"purchasedGoodsOpenInvoice"_qs);
        ASSERT_TRUE(open);
        QTest::mouseClick(open, Qt::LeftButton);
        // The device's id is looked up asynchronously before the page opens, so the path does not
        // change at the click itself.
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() == expected; }));
        // Back to the report before the next row, whose actions are opened from the same screen.
        router->pop();
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/reports/purchased-goods"_qs; }));
    }
}

} // namespace
