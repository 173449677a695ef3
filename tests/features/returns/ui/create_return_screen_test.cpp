/*
 * Runs the create-return form through its routes, widgets and database, for sales and purchase
 * returns alike. A test stores what it needs, calls open(), acts through buttons, pickers or
 * save(), and then compares the widgets, the snack bar and the stored rows. The lines of the form
 * live in a ReturnItemsNotifier of the app scope, so a test can put lines there before the form
 * opens and read them afterwards. Saving and approving are asynchronous, so a test waits for the
 * route to change, or for a message, before it reads the tables.
 */
#include "features/returns/ui/screens/create_return_screen.h"

#include "../../orders/ui/order_screen_fixture.h"

#include "core/db/sql_connection.h"
#include "core/utils/formatters.h"
#include "features/returns/providers/return_items_notifier.h"
#include "features/returns/ui/widgets/return_contact_picker_sheet.h"
#include "features/returns/ui/widgets/return_line_card.h"
#include "features/returns/ui/widgets/return_order_picker_sheet.h"
#include "features/returns/ui/widgets/return_product_picker_sheet.h"
#include "features/returns/ui/widgets/return_quantity_dialog.h"
#include "features/returns/ui/widgets/return_source_banner.h"
#include "purchase_invoices_table.h"
#include "returns_table.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QListView>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

// The create-return form of both kinds, opened by its routes as the order list and the return
// lists open it, on a real temporary database: what it loads, what it writes and what it says.

namespace {

struct CreateReturnScreenTest : ::testing::Test
{
    std::unique_ptr<OrderScreenShop> shop = std::make_unique<OrderScreenShop>();

    ReturnItemsNotifier &lines() { return shop->scope.appScope().service<ReturnItemsNotifier>(); }
    // Null while no form is visible, so check it before use when a step may have closed the form.
    CreateReturnScreen *screen() { return shop->visible<CreateReturnScreen>(); }

    // Opens the form over the return list, as its add button and the order list's swipe do.
    void open(ReturnKind kind, std::optional<QString> sourceId = {})
    {
        // The kind decides three things: the list under the form, the route's name, and the key
        // under which the id travels, order_id or purchase_invoice_id.
        const bool sales = kind == ReturnKind::sales;
        shop->open(sales ? u"/returns/sales"_qs : u"/returns/purchase"_qs);
        QVariantMap extra;
        if (sourceId)
            extra.insert(sales ? u"order_id"_qs : u"purchase_invoice_id"_qs, *sourceId);
        (void)shop->router->pushNamed(sales ? u"sales-return-create"_qs : u"purchase-return-create"_qs, {}, {},
                                      extra);
        // A failed ASSERT leaves only this helper, not the test that called it. isOpened() is
        // awaited so that the source has been loaded or refused by the time open() returns.
        ASSERT_TRUE(waitUntil([&] { return screen() && screen()->isOpened(); }));
    }
    QString snack() const { return shop->snackText(); }
    bool snackIsError() const
    {
        const VSnackBar *bar = VSnackBar::shown(&shop->window);
        return bar && bar->kind() == VSnackBarKind::error;
    }
    int count(const QString &table)
    {
        return await(shop->scope.database().run([table](SqlConnection &c) {
            // The name is joined into the statement because SQL cannot bind a table name as a
            // parameter. COUNT(*) yields one row even for an empty table, so the first row can be
            // read without a check.
            return int(c.selectFirst(u"SELECT COUNT(*) AS n FROM "_qs + table)->integer(u"n"));
        }));
    }
    std::vector<SalesReturn> salesReturns()
    {
        return await(shop->scope.database().run([](SqlConnection &c) { return c.select<SalesReturnsTable>(); }));
    }
    void exec(const QString &sql) { await(shop->scope.database().rawExecute(sql)); }
    QString addSupplier(const QString &name)
    {
        const QString id = OrderScreenShop::newId();
        ContactsCompanion row = ContactsCompanion::insert(id, name);
        row.isSupplier = true;
        await(shop->scope.database().run([row](SqlConnection &c) { c.insert(row); }));
        return id;
    }
    // A sale of two lines to a customer, its server number 1042.
    QString saleToMona(QString returnStatus = u"none"_qs)
    {
        const QString mona = shop->addContact(u"Mona Salem"_qs);
        // The amount matches the lines: 2 * 15 + 1 * 25 = 55. Tests rely on that when they compare
        // the form's total and the saved one with 55.
        return shop->addSale({.amount = 55, .customer = mona, .serverId = u"1042"_qs, .returnStatus = returnStatus},
                             {{.name = u"Green Tea"_qs, .quantity = 2, .price = 15, .purchasePrice = 9},
                              {.name = u"قهوة"_qs, .quantity = 1, .price = 25}});
    }
    // Checks that the path is neither of the two create paths, so it holds wherever the form leads
    // on closing; it is false only when the wait runs out.
    bool closed() { return waitUntil([&] { return shop->router->currentPath() != u"/returns/sales/create"_qs && shop->router->currentPath() != u"/returns/purchase/create"_qs; }); }
};

} // namespace

TEST_F(CreateReturnScreenTest, OpeningFromAnOrderReplacesTheLinesTheListPutThereWithWhatIsLeftOfIt)
{
    const QString sale = saleToMona();
    // A line that belongs to no order. If opening added to the list instead of replacing it, there
    // would be three lines and a total of 55 + 9 * 1 = 64.
    lines().addItem({u"stale"_qs, u"Stale"_qs, 9, 1, 1, 0, 0});
    open(ReturnKind::sales, sale);

    ASSERT_EQ(lines().items().size(), 2u);
    EXPECT_EQ(lines().items()[0].productName, u"Green Tea"_qs);
    EXPECT_DOUBLE_EQ(lines().items()[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines().items()[0].unitPrice, 15);
    EXPECT_DOUBLE_EQ(lines().items()[0].tax, 0);
    ASSERT_EQ(screen()->lineCards().size(), 2);
    EXPECT_EQ(screen()->lineCards()[0]->quantityLine()->text(), u"2.0 x 15.00"_qs);
    EXPECT_EQ(screen()->lineCards()[1]->totalText()->text(), u"25.00"_qs);
    EXPECT_EQ(screen()->totalText()->text(), u"55.00"_qs);
    EXPECT_FALSE(screen()->emptyLinesCard()->isVisible());

    EXPECT_TRUE(screen()->banner()->isVisible());
    EXPECT_EQ(screen()->banner()->titleText()->text(), u"مرتجع للفاتورة #1042"_qs);
    EXPECT_TRUE(screen()->banner()->detailText()->text().startsWith(u"55.00 — "_qs));
    EXPECT_EQ(screen()->banner()->unlinkButton()->toolTip(), u"إزالة الربط بالفاتورة"_qs);
    EXPECT_EQ(screen()->partyText()->text(), u"Mona Salem"_qs);
    EXPECT_TRUE(screen()->saveButton()->isEnabled());
    EXPECT_TRUE(screen()->approveButton()->isEnabled());
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(CreateReturnScreenTest, AnOrderMissingHereLeavesTheFormEmptyAndSilent)
{
    lines().addItem({u"stale"_qs, u"Stale"_qs, 9, 1, 1, 0, 0});
    // An id that is stored nowhere. The stale line is cleared all the same, so a failed lookup
    // cannot leave the goods of another sale in the form.
    open(ReturnKind::sales, u"0b8f2c4e-0000-4000-8000-00000000dead"_qs);
    EXPECT_TRUE(lines().items().empty());
    EXPECT_TRUE(screen()->lineCards().isEmpty());
    EXPECT_TRUE(screen()->emptyLinesCard()->isVisible());
    EXPECT_FALSE(screen()->banner()->isVisible());
    EXPECT_EQ(screen()->partyText()->text(), u"Select Customer"_qs);
    EXPECT_FALSE(screen()->saveButton()->isEnabled());
    EXPECT_FALSE(screen()->approveButton()->isEnabled());
    EXPECT_TRUE(snack().isEmpty());
}

TEST_F(CreateReturnScreenTest, AnOrderReturnedInFullIsRefusedInArabicAndNothingIsLinked)
{
    const QString sale = saleToMona(u"full"_qs);
    open(ReturnKind::sales, sale);
    EXPECT_EQ(snack(), u"تم ارتجاع هذه الفاتورة بالكامل — لا يمكن إنشاء مرتجع جديد"_qs);
    EXPECT_TRUE(snackIsError());
    EXPECT_FALSE(screen()->banner()->isVisible());
    EXPECT_FALSE(screen()->partyId());
    EXPECT_TRUE(lines().items().empty());
}

TEST_F(CreateReturnScreenTest, UnlinkingTheOrderClearsTheCustomerAndEveryLineButKeepsTheRest)
{
    const QString sale = saleToMona();
    open(ReturnKind::sales, sale);
    ASSERT_EQ(lines().items().size(), 2u);
    // Added after loading, so it does not come from the order; unlinking is expected to remove it
    // along with the two loaded lines.
    lines().addItem({u"p-hand"_qs, u"By hand"_qs, 1, 3, 0, 0, 0});
    screen()->reasonField()->controller()->setText(u"Damaged box"_qs);
    screen()->setRefundMethod(u"bank"_qs);

    OrderScreenShop::tap(screen()->banner()->unlinkButton());
    EXPECT_FALSE(screen()->banner()->isVisible());
    EXPECT_FALSE(screen()->linkedSource());
    EXPECT_FALSE(screen()->partyId());
    EXPECT_EQ(screen()->partyText()->text(), u"Select Customer"_qs);
    EXPECT_TRUE(lines().items().empty());
    EXPECT_EQ(screen()->totalText()->text(), u"0.00"_qs);
    EXPECT_EQ(screen()->reasonField()->text(), u"Damaged box"_qs);
    EXPECT_EQ(screen()->refundMethod(), u"bank"_qs);
}

TEST_F(CreateReturnScreenTest, SavingWritesADraftOfTheFormSaysSoAndCloses)
{
    const QString sale = saleToMona();
    open(ReturnKind::sales, sale);
    screen()->notesField()->controller()->setText(u"  shelf 3"_qs);
    OrderScreenShop::tap(screen()->refundSegments());
    // The segments share one widget, so the click has to aim at the middle of the rectangle that
    // belongs to "receivable".
    QTest::mouseClick(screen()->refundSegments(), Qt::LeftButton, {},
                      screen()->refundSegments()->segmentRect(u"receivable"_qs).center());
    EXPECT_EQ(screen()->refundMethod(), u"receivable"_qs);

    OrderScreenShop::tap(screen()->saveButton());
    ASSERT_TRUE(closed());
    EXPECT_EQ(snack(), u"Return created successfully"_qs);
    EXPECT_EQ(shop->router->currentPath(), u"/returns/sales"_qs);
    const std::vector<SalesReturn> saved = salesReturns();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].status, u"draft"_qs);
    EXPECT_EQ(saved[0].orderId, sale);
    EXPECT_TRUE(saved[0].contactId);
    EXPECT_EQ(saved[0].refundMethod, u"receivable"_qs);
    EXPECT_FALSE(saved[0].reason); // left empty: none
    EXPECT_EQ(saved[0].notes, u"  shelf 3"_qs); // as typed
    EXPECT_DOUBLE_EQ(saved[0].totalAmount, 55);
    EXPECT_EQ(count(u"sales_return_items"_qs), 2);
}

TEST_F(CreateReturnScreenTest, ASecondPressWhileASaveRunsChangesNothing)
{
    const QString sale = saleToMona();
    open(ReturnKind::sales, sale);
    // save() runs up to its first suspension before it returns, so the busy state is already
    // visible on the next line. The task is kept in a variable while the other two calls are made.
    auto first = screen()->save();
    EXPECT_TRUE(screen()->isBusy());
    EXPECT_TRUE(screen()->saveButton()->isLoading());
    EXPECT_FALSE(screen()->approveButton()->isEnabled());
    // Both calls find the form busy and have to end without writing. Had the approval gone
    // through, the status below would be "approved"; had the second save done so, there would be
    // two rows.
    auto second = screen()->saveAndApprove();
    auto third = screen()->save();
    ASSERT_TRUE(closed());
    EXPECT_EQ(salesReturns().size(), 1u);
    EXPECT_EQ(salesReturns()[0].status, u"draft"_qs);
}

TEST_F(CreateReturnScreenTest, AFailedApprovalKeepsItsDraftAndTheNextPressApprovesThatDraft)
{
    const QString sale = saleToMona();
    open(ReturnKind::sales, sale);
    // The approval's write fails once, as a full disk would make it.
    exec(u"CREATE TRIGGER refuse_approval BEFORE UPDATE OF status ON sales_returns WHEN NEW.status = 'approved' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"_qs);

    // The trigger fires only on an update that sets the status to "approved". Storing the draft
    // gets past it, so this press ends with a saved draft and a failed second step.
    OrderScreenShop::tap(screen()->approveButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(snack().contains(u"disk I/O error"_qs)) << snack().toStdString();
    // The message is a plain one even though the step failed, unlike the one for an order already
    // returned in full.
    EXPECT_FALSE(snackIsError());
    ASSERT_TRUE(screen());
    EXPECT_FALSE(screen()->isBusy());
    EXPECT_EQ(lines().items().size(), 2u);
    ASSERT_EQ(salesReturns().size(), 1u);
    EXPECT_EQ(salesReturns()[0].status, u"draft"_qs);
    // The form remembers the id of the draft it wrote, which is what lets the next press approve
    // that row instead of storing another.
    EXPECT_EQ(screen()->keptDraftId(), salesReturns()[0].id);

    exec(u"DROP TRIGGER refuse_approval"_qs);
    OrderScreenShop::tap(screen()->approveButton());
    ASSERT_TRUE(closed());
    EXPECT_EQ(snack(), u"Return approved successfully"_qs);
    const std::vector<SalesReturn> saved = salesReturns();
    ASSERT_EQ(saved.size(), 1u); // no second return of the same goods
    EXPECT_EQ(saved[0].status, u"approved"_qs);
    EXPECT_EQ(count(u"sales_return_items"_qs), 2);
}

TEST_F(CreateReturnScreenTest, SavingAfterAFailedApprovalKeepsTheDraftThereIsWithoutASecondOne)
{
    const QString sale = saleToMona();
    open(ReturnKind::sales, sale);
    // In this test the trigger stays in place to the end. Saving as a draft sets no approved
    // status, so the trigger does not stop it.
    exec(u"CREATE TRIGGER refuse_approval BEFORE UPDATE OF status ON sales_returns WHEN NEW.status = 'approved' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"_qs);
    OrderScreenShop::tap(screen()->approveButton());
    // Waiting for the message alone would not be enough: a tap while the form is still busy would
    // change nothing.
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty() && !screen()->isBusy(); }));

    OrderScreenShop::tap(screen()->saveButton());
    ASSERT_TRUE(closed());
    EXPECT_EQ(snack(), u"Return created successfully"_qs);
    ASSERT_EQ(salesReturns().size(), 1u);
    EXPECT_EQ(salesReturns()[0].status, u"draft"_qs);
}

TEST_F(CreateReturnScreenTest, ChangingTheFormAfterAFailedApprovalRecordsItAsItIsThen)
{
    const QString sale = saleToMona();
    open(ReturnKind::sales, sale);
    exec(u"CREATE TRIGGER refuse_approval BEFORE UPDATE OF status ON sales_returns WHEN NEW.status = 'approved' "
         "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"_qs);
    OrderScreenShop::tap(screen()->approveButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty() && !screen()->isBusy(); }));
    ASSERT_TRUE(screen()->keptDraftId());
    exec(u"DROP TRIGGER refuse_approval"_qs);

    // One line fewer: the draft no longer says what the form says.
    OrderScreenShop::tap(screen()->lineCards()[1]->deleteButton());
    // The change to the lines has to drop the remembered id, or the next press would approve the
    // stored draft of 55 instead of the 30 on screen.
    EXPECT_FALSE(screen()->keptDraftId());
    OrderScreenShop::tap(screen()->approveButton());
    ASSERT_TRUE(closed());
    const std::vector<SalesReturn> saved = salesReturns();
    // Two rows are expected: the first draft, still over 55, and the approved return over 2 * 15 =
    // 30.
    ASSERT_EQ(saved.size(), 2u);
    int approved = 0;
    for (const SalesReturn &r : saved)
        if (r.status == u"approved") {
            ++approved;
            EXPECT_DOUBLE_EQ(r.totalAmount, 30);
        }
    EXPECT_EQ(approved, 1);
}

TEST_F(CreateReturnScreenTest, AnOrderReturnedInFullMeanwhileIsRefusedOnSaveAndTheFormStays)
{
    const QString sale = saleToMona(u"partial"_qs);
    open(ReturnKind::sales, sale);
    ASSERT_TRUE(screen()->linkedSource());
    // Another till's return took the rest of it.
    exec(u"UPDATE orders SET return_status = 'full' WHERE id = '"_qs + sale + u"'"_qs);

    // The form loaded the order as "partial" and was not told of the update, so the refusal shows
    // that saving reads the order's status again.
    OrderScreenShop::tap(screen()->saveButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty() && !screen()->isBusy(); }));
    EXPECT_EQ(snack(), u"تم ارتجاع هذه الفاتورة بالكامل: This invoice has already been fully returned."_qs);
    EXPECT_TRUE(snackIsError());
    EXPECT_TRUE(screen()->isVisible());
    EXPECT_EQ(lines().items().size(), 2u);
    // There is no row at all, not even a draft: the refusal comes before a return is stored.
    EXPECT_TRUE(salesReturns().empty());
}

TEST_F(CreateReturnScreenTest, ASaveWithoutLinesShowsTheRefusalsTextForm)
{
    open(ReturnKind::sales);
    // save() is called directly because the button is disabled while there are no lines, and a tap
    // on it would do nothing.
    auto saving = screen()->save();
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), u"Sales return must have at least one item"_qs);
    EXPECT_FALSE(snackIsError());
    EXPECT_TRUE(screen());
}

TEST_F(CreateReturnScreenTest, ALineIsAddedByHandThroughTheProductPickerAndTheQuantityDialog)
{
    const QString tea = shop->addProduct(u"Green Tea"_qs, 0);
    shop->addProduct(u"Coffee"_qs);
    open(ReturnKind::sales);
    EXPECT_TRUE(screen()->emptyLinesCard()->isVisible());

    OrderScreenShop::tap(screen()->addItemButton());
    ReturnProductPickerSheet *picker = nullptr;
    // The lambda stores the sheet it finds, so picker is set once the wait succeeds, and the
    // ASSERT keeps a null pointer from being used below. The other picker tests wait in the same
    // way.
    ASSERT_TRUE(waitUntil([&] { return (picker = shop->visible<ReturnProductPickerSheet>()) != nullptr; }));
    ASSERT_EQ(picker->rowCount(), 2);
    EXPECT_EQ(picker->productAt(0).name, u"Coffee"_qs); // by name
    QTest::keyClicks(picker->searchField(), u"green"_qs);
    ASSERT_EQ(picker->rowCount(), 1);
    // An item view receives its mouse events on the viewport, and visualRect() is in the
    // viewport's coordinates, so the click goes there and not to the list itself.
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {},
                      picker->list()->visualRect(picker->list()->model()->index(0, 0)).center());

    VConfirmDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = shop->dialog()) != nullptr; }));
    auto *form = shop->window.findChild<ReturnQuantityDialog *>();
    ASSERT_TRUE(form);
    // The field may already hold a number; selecting it all makes the typed 3 replace the text
    // instead of being added to it.
    form->quantityField()->lineEdit()->selectAll();
    QTest::keyClicks(form->quantityField()->lineEdit(), u"3"_qs);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lines().items().size() == 1; }));
    EXPECT_EQ(lines().items()[0].productId, tea);
    EXPECT_DOUBLE_EQ(lines().items()[0].quantity, 3);
    EXPECT_DOUBLE_EQ(lines().items()[0].unitPrice, 10);
    EXPECT_EQ(screen()->totalText()->text(), u"30.00"_qs);
    EXPECT_FALSE(screen()->emptyLinesCard()->isVisible());
    EXPECT_TRUE(screen()->saveButton()->isEnabled());
}

TEST_F(CreateReturnScreenTest, TheCustomerIsChosenFromTheCustomersAndLoadingWithoutOrdersSaysSo)
{
    shop->addContact(u"Zaid"_qs);
    const QString mona = shop->addContact(u"Mona Salem"_qs, std::nullopt, u"0500000001"_qs);
    // Not a customer, so the picker has to show 2 of the 3 contacts. Mona is stored after Zaid but
    // comes first by name.
    addSupplier(u"Supplier only"_qs);
    open(ReturnKind::sales);

    OrderScreenShop::tap(screen()->partyField());
    ReturnContactPickerSheet *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = shop->visible<ReturnContactPickerSheet>()) != nullptr; }));
    EXPECT_EQ(picker->titleText()->text(), u"Select Customer"_qs);
    ASSERT_EQ(picker->rowCount(), 2);
    EXPECT_EQ(picker->contactAt(0).name, u"Mona Salem"_qs);
    picker->pickRow(0);
    ASSERT_TRUE(waitUntil([&] { return screen()->partyId() == mona; }));
    EXPECT_EQ(screen()->partyText()->text(), u"Mona Salem"_qs);

    OrderScreenShop::tap(screen()->loadButton());
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), u"No data available"_qs);
}

TEST_F(CreateReturnScreenTest, ThePurchaseFormLoadsTheInvoiceWithItsSupplierAndHasNoOrderOrRefundChoice)
{
    const QString supplier = addSupplier(u"Nile Traders"_qs);
    const QString beans = shop->addProduct(u"Coffee Beans"_qs);
    const QString invoice = OrderScreenShop::newId();
    PurchaseInvoicesCompanion row = PurchaseInvoicesCompanion::insert(invoice, u"PI-0007"_qs);
    row.supplierId = supplier;
    row.status = u"approved"_qs;
    row.total = 120;
    // The row is copied into the lambda as it stands, so supplier, status and total must be set
    // before this point. The invoice goes in before the item that refers to it, whose 4 at 30 make
    // up the total of 120.
    await(shop->scope.database().run([row, invoice, beans](SqlConnection &c) {
        c.insert(row);
        c.insert(PurchaseInvoiceItemsCompanion::insert(OrderScreenShop::newId(), invoice, beans, 4, 30, 120));
    }));
    lines().addItem({u"stale"_qs, u"Stale"_qs, 9, 1, 1, 0, 0});
    open(ReturnKind::purchase, invoice);

    // The purchase form does not have these two parts: the accessors give null, not a hidden
    // widget, so code that serves both kinds must check them before use.
    EXPECT_FALSE(screen()->loadButton());
    EXPECT_FALSE(screen()->refundSegments());
    EXPECT_EQ(screen()->banner()->titleText()->text(), u"مرتجع للفاتورة #PI-0007"_qs);
    EXPECT_EQ(screen()->partyText()->text(), u"Nile Traders"_qs);
    ASSERT_EQ(lines().items().size(), 1u);
    EXPECT_EQ(lines().items()[0].productName, u"Coffee Beans"_qs);
    EXPECT_DOUBLE_EQ(lines().items()[0].unitPrice, 30);
    EXPECT_DOUBLE_EQ(lines().items()[0].purchasePrice, 30);

    OrderScreenShop::tap(screen()->saveButton());
    ASSERT_TRUE(closed());
    EXPECT_EQ(snack(), u"Return created successfully"_qs);
    const auto saved = await(shop->scope.database().run([](SqlConnection &c) { return c.select<PurchaseReturnsTable>(); }));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].purchaseInvoiceId, invoice);
    EXPECT_EQ(saved[0].contactId, supplier);
}

TEST_F(CreateReturnScreenTest, LoadingASecondOrderReplacesLinesAndBannerAndKeepsACustomerItLacks)
{
    const QString first = saleToMona();
    // Names no customer, and has a later minute so that it heads the picker. Its amount is 4 * 2 =
    // 8.
    const QString second = shop->addSale({.amount = 8, .serverId = u"1077"_qs, .minute = 5},
                                         {{.name = u"Water"_qs, .quantity = 4, .price = 2}});
    open(ReturnKind::sales, first);
    const std::optional<QString> mona = screen()->partyId();
    ASSERT_TRUE(mona);

    OrderScreenShop::tap(screen()->loadButton());
    ReturnOrderPickerSheet *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = shop->visible<ReturnOrderPickerSheet>()) != nullptr; }));
    ASSERT_EQ(picker->rowCount(), 2);
    EXPECT_EQ(picker->orderAt(0).id, second); // newest first
    picker->pickRow(0);
    // A source is linked from the start, so the wait has to compare the id; checking only that one
    // is linked would pass at once.
    ASSERT_TRUE(waitUntil([&] { return screen()->linkedSource() && screen()->linkedSource()->id == second; }));
    EXPECT_EQ(screen()->banner()->titleText()->text(), u"مرتجع للفاتورة #1077"_qs);
    ASSERT_EQ(lines().items().size(), 1u);
    EXPECT_EQ(lines().items()[0].productName, u"Water"_qs);
    EXPECT_EQ(screen()->partyId(), mona); // the second sale names no customer
    EXPECT_EQ(screen()->partyText()->text(), u"Mona Salem"_qs);
}

TEST_F(CreateReturnScreenTest, TheReturnDateKeepsTheOpeningTimeUntilADayIsPickedAtMidnight)
{
    // Taken before opening, so that the form's time can be bounded from both sides without a fixed
    // clock.
    const qint64 before = DateTime::now().toMSecs();
    open(ReturnKind::sales);
    EXPECT_GE(screen()->returnDate().toMSecs(), before);
    EXPECT_LE(screen()->returnDate().toMSecs(), DateTime::now().toMSecs());

    OrderScreenShop::tap(screen()->dateField());
    VDatePicker *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = shop->visible<VDatePicker>()) != nullptr; }));
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2020, 1, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate());
    const QDate day = QDate::currentDate().addDays(-3);
    picker->calendar()->setSelectedDate(day);
    OrderScreenShop::tap(picker->okButton());
    // Midnight in local time, because a QDateTime built from a date and a time uses the local
    // zone. Picking a day thus drops the time of day at which the form was opened.
    const qint64 midnight = QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch();
    ASSERT_TRUE(waitUntil([&] { return screen()->returnDate().toMSecs() == midnight; }));
    EXPECT_EQ(screen()->dateText()->text(), Formatters::date(screen()->returnDate()));
}

TEST_F(CreateReturnScreenTest, TheArabicFormNamesItsPartsInArabic)
{
    // Reset first, so that the old shop is gone before the new one is built. Assignment alone
    // would construct the second while the first still lives, with two scopes and two windows at
    // once.
    shop.reset();
    shop = std::make_unique<OrderScreenShop>(u"ar"_qs);
    open(ReturnKind::purchase);
    EXPECT_EQ(screen()->partyText()->text(), u"اختر مورد"_qs);
    EXPECT_EQ(screen()->saveButton()->label(), u"حفظ"_qs);
    EXPECT_EQ(screen()->approveButton()->label(), u"اعتماد المرتجع"_qs);
    EXPECT_EQ(screen()->addItemButton()->label(), u"إضافة عنصر"_qs);
}
