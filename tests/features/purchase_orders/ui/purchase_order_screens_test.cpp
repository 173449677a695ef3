/*
 * Opens the purchase order form, the order detail or the goods received note form over the shop
 * fixture, works its fields, sheets and dialogs, and compares the message shown with what reached
 * the tables, the queue and the server. Actions that open a sheet or dialog return a task that
 * ends when it closes, so a test keeps the task, waits for the sheet or dialog to appear, answers
 * it and only then awaits the task. Several tests change the database behind an open screen to see
 * how it copes with stale data.
 */
#include "features/purchase_orders/ui/screens/grn_form_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_detail_screen.h"
#include "features/purchase_orders/ui/screens/purchase_order_form_screen.h"

#include "core/utils/formatters.h"
#include "features/purchase_orders/data/purchase_shop.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "features/purchase_orders/ui/widgets/purchase_order_line_card.h"
#include "features/purchase_orders/ui/widgets/purchase_order_line_sheet.h"
#include "features/purchase_orders/ui/widgets/purchase_order_status_badge.h"
#include "features/purchase_orders/ui/widgets/purchase_variant_picker.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListView>

// The purchase order form with its line sheet, the order detail and the goods received note
// form, driven as a user drives them against a real database and the loopback server.

namespace {

// Adds one screen at a time to the shop, with helpers that find the sheets and messages belonging
// to it.
struct PurchaseScreens : PurchaseShop
{
    std::unique_ptr<QWidget> screen;

    // The fixture owns the screen. A second call destroys the earlier one, so pointers from the
    // previous show() must not be used afterwards. Size and layout direction are fixed so the
    // machine's settings do not matter.
    template <class Screen, class... Args> Screen *show(Args &&...args)
    {
        auto *made = new Screen(scope.appScope(), std::forward<Args>(args)...);
        screen.reset(made);
        made->setLayoutDirection(Qt::LeftToRight);
        made->resize(480, 900);
        made->show();
        return made;
    }
    // The message is cleared while its screen still exists. The screen then goes before the base
    // destructor runs, so it never outlives the shop's services. The check covers tests that
    // showed no screen.
    ~PurchaseScreens()
    {
        if (screen)
            VSnackBar::clear(screen.get());
        screen.reset();
    }

    // Gives an empty string when no message is showing.
    QString snack() const
    {
        const VSnackBar *bar = VSnackBar::shown(screen.get());
        return bar ? bar->text() : QString();
    }
    // Null until the sheet has been opened, which is why tests poll it inside waitUntil.
    PurchaseOrderLineSheet *lineSheet() const { return screen->findChild<PurchaseOrderLineSheet *>(); }
    bool sheetOpen() const { return screen->findChild<VSheet *>() != nullptr; }
    // A closed sheet can remain a child of the screen for a while, so this asks each one whether
    // it is closed instead of expecting none to be found. With no sheets at all the answer is
    // true.
    bool sheetGone() const
    {
        for (VSheet *sheet : screen->findChildren<VSheet *>())
            if (!sheet->isClosed())
                return false;
        return true;
    }

    // A product the search lists, chosen by a tap on its row.
    void tapProduct(PurchaseOrderLineSheet *sheet, const QString &name)
    {
        // The search fills its list in the background, so the name has to appear before it can be
        // tapped. If it does not, the ASSERT leaves this helper only, and the test goes on to its
        // own next wait.
        ASSERT_TRUE(waitUntil([&] {
            for (const Product &p : sheet->listed())
                if (p.name == name)
                    return true;
            return false;
        }));
        // Position i in listed() is also the row in the list's model. The click signal is emitted
        // directly, without a mouse event, for each row with that name, so give products distinct
        // names.
        for (std::size_t i = 0; i < sheet->listed().size(); ++i)
            if (sheet->listed()[i].name == name)
                emit sheet->productList()->clicked(sheet->productList()->model()->index(int(i), 0));
    }
    // Takes text and not numbers, so a test can enter something like "5%". Tax and discount are
    // overwritten with "0" unless given, which also replaces figures the sheet had offered.
    void fill(PurchaseOrderLineSheet *sheet, const QString &quantity, const QString &price,
              const QString &tax = u"0"_qs, const QString &discount = u"0"_qs)
    {
        sheet->quantityField()->controller()->setText(quantity);
        sheet->priceField()->controller()->setText(price);
        sheet->taxField()->controller()->setText(tax);
        sheet->discountField()->controller()->setText(discount);
    }

    // A multi-unit product bought by the piece: a box of 12 pieces, and a pack stored the other
    // way round (pack to piece, factor 0.5), so one pack counts 2 pieces.
    struct Units
    {
        QString product, piece, box, pack;
    };
    // The given server id goes to the product alone; the units take 61, 62 and 63. Without one,
    // all four records stay on the device.
    Units multiUnitProduct(std::optional<qint64> serverId)
    {
        Units u;
        u.piece = unit(serverId ? std::optional<qint64>(61) : std::nullopt, u"Piece"_qs);
        u.box = unit(serverId ? std::optional<qint64>(62) : std::nullopt, u"Box"_qs);
        u.pack = unit(serverId ? std::optional<qint64>(63) : std::nullopt, u"Pack"_qs);
        u.product = product(serverId, u"Soap"_qs);
        // The piece becomes the product's base unit, and 4 is the price of one piece.
        execute(db, u"UPDATE products SET multi_unit_enabled = 1, unit_id = ?, purchase_price = 4 WHERE id = ?"_qs,
                {u.piece, u.product});
        // Read from piece to box: 12 pieces make one box, so the box's factor is 12 as stored.
        execute(db, u"INSERT INTO unit_conversions (from_unit_id, to_unit_id, conversion_factor) VALUES (?, ?, 12)"_qs,
                {u.piece, u.box});
        // Stored from pack to piece, so the factor has to be inverted: 1 / 0.5 = 2 pieces in a
        // pack.
        execute(db, u"INSERT INTO unit_conversions (from_unit_id, to_unit_id, conversion_factor) VALUES (?, ?, 0.5)"_qs,
                {u.pack, u.piece});
        return u;
    }
};

// Runs the same entry twice, online and offline. The saved order must be the same; only the moment
// it reaches the server differs.
TEST(PurchaseOrderFormScreen, savesAnEnteredOrderOnceOnlineOrQueuedOffline)
{
    for (const bool online : {true, false}) {
        SCOPED_TRACE(online ? "online" : "offline");
        // A new shop for each pass, so requests, queue rows and orders are counted from zero.
        PurchaseScreens shop;
        const QString supplier = shop.supplier(17);
        shop.product(19, u"Sugar"_qs);
        shop.scope.setOnline(online);
        auto *form = shop.show<PurchaseOrderFormScreen>(std::nullopt);
        EXPECT_EQ(form->supplierText()->text(), u"Select Supplier"_qs);

        // Neither supplier nor lines: the supplier is asked for first; then the lines.
        await(form->save());
        // The form has no lines either at this point, so the message shows which check comes
        // first.
        EXPECT_EQ(shop.snack(), u"Select Supplier"_qs);
        form->setSupplier(supplier, u"Supplier"_qs);
        await(form->save());
        EXPECT_EQ(shop.snack(), u"Add Item"_qs);

        // The task ends only when the sheet closes, so it is kept here and awaited after the
        // confirm; awaiting it now would leave nobody to fill in the sheet.
        auto adding = form->addItem();
        PurchaseOrderLineSheet *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shop.lineSheet()) != nullptr; }));
        shop.tapProduct(sheet, u"Sugar"_qs);
        // Choosing a product finishes in the background. Filling in figures earlier could see them
        // overwritten by the ones the product brings.
        ASSERT_TRUE(waitUntil([&] { return sheet->product().has_value(); }));
        shop.fill(sheet, u"3"_qs, u"12.5"_qs, u"2"_qs, u"1"_qs);
        sheet->confirmButton()->click();
        await(std::move(adding));
        ASSERT_EQ(form->items().items().size(), 1u);
        // 3 * 12.5 = 37.5, plus 2 tax, less 1 discount, gives 38.5, the same figure checked below
        // on the saved order.
        EXPECT_EQ(form->totalText()->text(), Formatters::amount(3 * 12.5 + 2 - 1));

        await(form->save());
        ASSERT_TRUE(form->savedId());
        EXPECT_EQ(shop.snack(), u"Purchase order saved successfully"_qs);
        const PurchaseOrder order = shop.order(*form->savedId());
        EXPECT_EQ(order.status, u"draft"_qs);
        EXPECT_DOUBLE_EQ(order.totalAmount, 38.5);
        const std::vector<PurchaseOrderItem> lines = shop.items(order.id);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_DOUBLE_EQ(lines[0].quantity, 3);
        EXPECT_DOUBLE_EQ(lines[0].unitPrice, 12.5);
        if (online) {
            // Online, the save itself sends the order: one request, one order on the server, and
            // its server id back on the device.
            EXPECT_EQ(shop.requestsTo(PurchaseShop::storePath).size(), 1);
            EXPECT_EQ(shop.serverOrders().size(), 1u);
            EXPECT_TRUE(order.serverId);
        } else {
            // Offline nothing is sent, and the creation waits as a single open row in the queue.
            EXPECT_TRUE(shop.requestsTo(PurchaseShop::storePath).isEmpty());
            EXPECT_EQ(shop.openQueueOf(order.id).size(), 1u);
            // Back online, the queued creation reaches the server once.
            shop.scope.setOnline(true);
            // Pushed twice on purpose: the second push must not create another order.
            shop.push();
            shop.push();
            EXPECT_EQ(shop.serverOrders().size(), 1u);
        }
    }
}

// Follows one form through two saves: the first replaces a draft's line, the second meets an order
// that has since been approved.
TEST(PurchaseOrderFormScreen, editsAStoredDraftAndRefusesOneThatLeftTheDraftStatus)
{
    PurchaseScreens shop;
    shop.scope.setOnline(false);
    const QString product = shop.product(std::nullopt, u"Rice"_qs);
    const QString id = shop.create(shop.supplier(std::nullopt), {PurchaseShop::line(product, 2, 10)}, u"  "_qs);
    auto *form = shop.show<PurchaseOrderFormScreen>(std::optional<QString>(id));
    ASSERT_TRUE(waitUntil([&] { return form->isLoaded() && form->items().items().size() == 1; }));
    EXPECT_EQ(form->supplierText()->text(), u"Supplier"_qs);
    EXPECT_EQ(form->notes()->text(), u"  "_qs);
    ASSERT_TRUE(waitUntil([&] {
        auto *card = form->findChild<PurchaseOrderLineCard *>();
        return card && card->nameText()->text() == u"Rice"_qs;
    }));

    // The old line is taken out and another added for the same product. After the save a single
    // stored line of 7 shows that the stored lines were replaced, not added to.
    form->items().removeItem(0);
    PurchaseOrderItemInput changed = PurchaseShop::line(product, 7, 3);
    form->items().addItem(changed);
    await(form->save());
    EXPECT_EQ(shop.snack(), u"Purchase order saved successfully"_qs);
    ASSERT_EQ(shop.items(id).size(), 1u);
    EXPECT_DOUBLE_EQ(shop.items(id)[0].quantity, 7);
    // Blank notes are kept as typed.
    EXPECT_EQ(shop.order(id).notes, u"  "_qs);

    // Written directly to the table, so the open form still takes the order for a draft. The
    // refusal therefore has to come from the stored status at the time of saving.
    execute(shop.db, u"UPDATE purchase_orders SET status = 'approved' WHERE id = ?"_qs, {id});
    await(form->save());
    EXPECT_EQ(shop.snack(), u"Only draft purchase orders can be updated"_qs);
    EXPECT_EQ(form->items().items().size(), 1u) << "the form keeps its lines";
    // A refused save must release the form, or the user could not try again.
    EXPECT_FALSE(form->isSaving());
}

// One bad line must stop the whole order, including the line whose product still exists.
TEST(PurchaseOrderFormScreen, aProductDeletedUnderTheOpenFormIsRefusedWithNothingWritten)
{
    PurchaseScreens shop;
    shop.scope.setOnline(false);
    const QString supplier = shop.supplier(std::nullopt);
    const QString kept = shop.product(std::nullopt, u"Kept"_qs);
    const QString gone = shop.product(std::nullopt, u"Gone"_qs);
    auto *form = shop.show<PurchaseOrderFormScreen>(std::nullopt);
    form->setSupplier(supplier, u"Supplier"_qs);
    form->items().addItem(PurchaseShop::line(kept));
    form->items().addItem(PurchaseShop::line(gone));
    // Deleted after both lines were added, so the form holds an id that no longer leads to a
    // product.
    execute(shop.db, u"DELETE FROM products WHERE id = ?"_qs, {gone});

    await(form->save());
    EXPECT_EQ(shop.snack(), u"Product not found"_qs);
    // Order, lines and queue are all empty, so neither a half-written order nor a change to send
    // was left behind.
    EXPECT_EQ(count(shop.db, u"purchase_orders"_qs), 0);
    EXPECT_EQ(count(shop.db, u"purchase_order_items"_qs), 0);
    EXPECT_EQ(count(shop.db, u"sync_queue"_qs), 0);
    EXPECT_FALSE(form->isSaving());
    // Both lines stay in the form, so the user can remove the bad one and save again.
    EXPECT_EQ(form->items().items().size(), 2u);
    // The gone product's card names it by its id.
    ASSERT_TRUE(waitUntil([&] {
        for (PurchaseOrderLineCard *card : form->findChildren<PurchaseOrderLineCard *>())
            if (card->nameText()->text() == gone)
                return true;
        return false;
    }));
}

// Covers both directions in which a conversion can be stored, and what a line carries for a larger
// unit compared with the base unit.
TEST(PurchaseOrderLineSheet, offersTheProductsUnitsWithTheirFactorsAndCarriesTheChosenOne)
{
    PurchaseScreens shop;
    const PurchaseScreens::Units units = shop.multiUnitProduct(std::nullopt);
    auto *form = shop.show<PurchaseOrderFormScreen>(std::nullopt);

    auto adding = form->addItem();
    PurchaseOrderLineSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shop.lineSheet()) != nullptr; }));
    shop.tapProduct(sheet, u"Soap"_qs);
    // Product and units arrive separately, so the wait asks for the product, the end of loading
    // and all three units before the list is read.
    ASSERT_TRUE(waitUntil([&] { return sheet->product() && !sheet->isLoadingUnits() && sheet->units().size() == 3; }));
    // The price offered is the product's purchase price of 4, that of one piece.
    EXPECT_EQ(sheet->priceField()->text(), u"4.00"_qs);
    QComboBox *choice = sheet->unitChoice();
    ASSERT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->itemText(0), u"Piece"_qs);
    // The box shows its stored factor of 12, while the pack shows the inverse of 0.5, which is 2.
    // The base unit has no factor in its text.
    EXPECT_EQ(choice->itemText(1), u"Box  x12"_qs);
    EXPECT_EQ(choice->itemText(2), u"Pack  x2"_qs);
    ASSERT_TRUE(sheet->chosenUnit());
    EXPECT_EQ(sheet->chosenUnit()->unitId, units.piece);

    // QComboBox emits activated when a user picks an entry, not when code sets the index, so the
    // signal is emitted by hand. Entry 1 is the box.
    emit choice->activated(1);
    shop.fill(sheet, u"2"_qs, u"48"_qs);
    sheet->confirm();
    await(std::move(adding));
    ASSERT_EQ(form->items().items().size(), 1u);
    const PurchaseOrderItemInput box = form->items().items()[0];
    EXPECT_EQ(box.unitId, units.box);
    EXPECT_EQ(box.unitName, u"Box"_qs);
    EXPECT_EQ(box.conversionFactor, 12.0);
    // The price entered is per box, so the total is 2 * 48 = 96; the factor of 12 travels with the
    // line but does not enter the total.
    EXPECT_DOUBLE_EQ(box.lineTotal(), 96);

    // Edited, the line comes back on its box; moved to the base unit it carries only the name.
    auto editing = form->editItem(0);
    // The sheet pointer is fetched again, since editing opens a new sheet. The chosen unit can be
    // trusted to be the line's own once the units have loaded.
    ASSERT_TRUE(
        waitUntil([&] { return (sheet = shop.lineSheet()) && sheet->chosenUnit() && !sheet->isLoadingUnits(); }));
    EXPECT_EQ(sheet->chosenUnit()->unitId, units.box);
    // A quantity is written back with one decimal and a price with two.
    EXPECT_EQ(sheet->quantityField()->text(), u"2.0"_qs);
    EXPECT_EQ(sheet->priceField()->text(), u"48.00"_qs);
    emit sheet->unitChoice()->activated(0);
    sheet->confirm();
    await(std::move(editing));
    const PurchaseOrderItemInput base = form->items().items()[0];
    // The base unit is expressed by leaving out both id and factor, so a factor of 12 left over
    // from the box would make the line wrong.
    EXPECT_FALSE(base.unitId);
    EXPECT_FALSE(base.conversionFactor);
    EXPECT_EQ(base.unitName, u"Piece"_qs);
}

// Each row of the table is one attempt at confirming the sheet, either refused with the sheet left
// open or taken with a known total.
TEST(PurchaseOrderLineSheet, refusesFiguresThatAreNotNumbersAndKeepsTheSheetOpen)
{
    // The total is read only for rows that are taken; refused rows carry 0 as a filler.
    struct Case
    {
        QString quantity, price, tax, discount;
        bool taken;
        double total;
    };
    // The second price is a 1 followed by the letter O. A quantity of 0.5 is refused while 1.5
    // passes and gives 1.5 * 10 = 15. Blank price, tax and discount count as 0, so that row is
    // taken with a total of 0. The last row gives 2 * 10 + 3 - 1 = 22.
    const Case cases[] = {
        {u"abc"_qs, u"10"_qs, u"0"_qs, u"0"_qs, false, 0}, {u"2"_qs, u"1O"_qs, u"0"_qs, u"0"_qs, false, 0},
        {u"2"_qs, u"10"_qs, u"x"_qs, u"0"_qs, false, 0},   {u"2"_qs, u"10"_qs, u"0"_qs, u"5%"_qs, false, 0},
        {u"0.5"_qs, u"10"_qs, u"0"_qs, u"0"_qs, false, 0}, {u"2"_qs, u"-1"_qs, u"0"_qs, u"0"_qs, false, 0},
        {u"1.5"_qs, u"10"_qs, u"0"_qs, u"0"_qs, true, 15}, {u"2"_qs, u""_qs, u""_qs, u""_qs, true, 0},
        {u"2"_qs, u"10"_qs, u"3"_qs, u"1"_qs, true, 22},
    };
    // One shop and one form serve all rows, so each round has to remove what the round before left
    // behind.
    PurchaseScreens shop;
    shop.product(std::nullopt, u"Tea"_qs);
    auto *form = shop.show<PurchaseOrderFormScreen>(std::nullopt);
    for (const Case &c : cases) {
        SCOPED_TRACE((c.quantity + u" / "_qs + c.price + u" / "_qs + c.tax + u" / "_qs + c.discount).toStdString());
        // Drops the line of a row taken earlier, so the count checked below belongs to this round
        // alone.
        form->items().clear();
        auto adding = form->addItem();
        PurchaseOrderLineSheet *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shop.lineSheet()) != nullptr; }));
        shop.tapProduct(sheet, u"Tea"_qs);
        ASSERT_TRUE(waitUntil([&] { return sheet->product().has_value(); }));
        shop.fill(sheet, c.quantity, c.price, c.tax, c.discount);
        sheet->confirm();
        if (!c.taken) {
            // A refused confirm leaves no result and does not close the sheet. The test closes it
            // itself, because the awaited task would otherwise not end.
            EXPECT_FALSE(sheet->result());
            VSheet::closeHolding(sheet);
        }
        await(std::move(adding));
        // Waits until the old sheet has closed before the next round opens another.
        ASSERT_TRUE(waitUntil([&] { return shop.sheetGone(); }));
        if (c.taken) {
            ASSERT_EQ(form->items().items().size(), 1u);
            EXPECT_DOUBLE_EQ(form->items().items()[0].lineTotal(), c.total);
        } else {
            EXPECT_TRUE(form->items().items().empty());
        }
    }
}

// Takes the picker through a dismissal and then a choice, and checks that price, tax and name come
// from the variant.
TEST(PurchaseOrderLineSheet, aProductWithVariantsIsBoughtAsTheVariantChosenInThePicker)
{
    PurchaseScreens shop;
    const QString product = shop.product(std::nullopt, u"Shampoo"_qs);
    const QString variant = shop.variant(product, std::nullopt);
    // The variant gets its own price and tax and a stock of 0, so the figures seen later can be
    // traced to it.
    execute(shop.db, u"UPDATE product_variants SET purchase_price = 7.5, tax = 1, quantity = 0 WHERE id = ?"_qs,
            {variant});
    auto *form = shop.show<PurchaseOrderFormScreen>(std::nullopt);
    auto adding = form->addItem();
    PurchaseOrderLineSheet *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = shop.lineSheet()) != nullptr; }));

    // Dismissed, the picker chooses nothing and the search stays.
    shop.tapProduct(sheet, u"Shampoo"_qs);
    PurchaseVariantPicker *picker = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (picker = form->findChild<PurchaseVariantPicker *>()) != nullptr; }));
    VSheet::closeHolding(picker);
    // The first picker must be gone before the second tap, or the next search for a picker would
    // find the old one.
    ASSERT_TRUE(waitUntil([&] { return form->findChild<PurchaseVariantPicker *>() == nullptr; }));
    // Without a variant the product is not taken either, so the sheet is still at the search and
    // can be tapped again.
    EXPECT_FALSE(sheet->product());

    shop.tapProduct(sheet, u"Shampoo"_qs);
    ASSERT_TRUE(waitUntil([&] { return (picker = form->findChild<PurchaseVariantPicker *>()) != nullptr; }));
    ASSERT_EQ(picker->rowCount(), 1);
    // The rows the picker was given are listed, not the empty text.
    EXPECT_FALSE(picker->showsEmpty());
    // Out of stock, yet it can be bought.
    EXPECT_TRUE(picker->isRowEnabled(0));
    // Stock 0 is shown in the text but does not block the row: this is a purchase, which is how
    // stock is refilled.
    EXPECT_EQ(PurchaseVariantPicker::detailText(picker->variantAt(0), true), u"Purchase Price: 7.50  |  Stock: 0"_qs);
    picker->pickRow(0);
    ASSERT_TRUE(waitUntil([&] { return sheet->variant().has_value(); }));
    EXPECT_EQ(sheet->priceField()->text(), u"7.50"_qs);
    EXPECT_EQ(sheet->taxField()->text(), u"1.00"_qs);
    // The quantity was not touched, so confirming also shows that the one the sheet offers by
    // itself is accepted.
    sheet->confirm();
    await(std::move(adding));
    ASSERT_EQ(form->items().items().size(), 1u);
    EXPECT_EQ(form->items().items()[0].variantId, variant);
    EXPECT_EQ(form->items().items()[0].variantName, u"Mint"_qs);
}

// The labels are compared as a whole list, so their order counts and an extra button fails the
// case.
struct DetailCase
{
    QString status;
    QStringList buttons;
};

// Only draft and approved orders offer any actions; the other four statuses must show none.
TEST(PurchaseOrderDetailScreen, showsTheButtonsEachStatusAllows)
{
    const DetailCase cases[] = {
        {u"draft"_qs, {u"Approve"_qs, u"Edit"_qs, u"Delete"_qs}},
        {u"approved"_qs, {u"Create Invoice"_qs, u"Mark as Received"_qs, u"Cancel"_qs}},
        {u"received"_qs, {}},
        {u"cancelled"_qs, {}},
        {u"partial"_qs, {}},
        {u"sent"_qs, {}},
    };
    for (const DetailCase &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        PurchaseScreens shop;
        shop.scope.setOnline(false);
        const QString id = shop.create(shop.supplier(std::nullopt), {PurchaseShop::line(shop.product(std::nullopt))});
        // The status is written straight to the table, so every status is reached without going
        // through the steps that normally lead to it.
        execute(shop.db, u"UPDATE purchase_orders SET status = ? WHERE id = ?"_qs, {c.status, id});
        auto *detail = shop.show<PurchaseOrderDetailScreen>(id);
        ASSERT_TRUE(waitUntil([&] { return detail->view() == PurchaseOrderDetailScreen::View::shown; }));
        QStringList labels;
        for (VButton *button : detail->actionButtons())
            labels << button->label();
        EXPECT_EQ(labels, c.buttons);
    }
}

// Goes through a dismissed question, then a confirmed one with a second tap in between, and checks
// the page, the device and the server.
TEST(PurchaseOrderDetailScreen, approvingADraftShowsItApprovedAndTellsTheServerOnce)
{
    PurchaseScreens shop;
    // Posted while online, so the server already holds the order and can be told of the approval.
    const QString id = shop.postedDraft();
    // Removed before the page opens, so the page has only the product's id to show.
    execute(shop.db, u"DELETE FROM products"_qs);
    auto *detail = shop.show<PurchaseOrderDetailScreen>(id);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == PurchaseOrderDetailScreen::View::shown; }));
    ASSERT_TRUE(detail->statusBadge());
    EXPECT_EQ(detail->statusBadge()->text(), u"Draft"_qs);
    // The product gone from the device: its line is named by its id.
    const QString productId = shop.items(id)[0].productId;
    ASSERT_TRUE(waitUntil([&] {
        auto *name = detail->findChild<VText *>(u"purchaseOrderDetailLineName"_qs);
        return name && name->text() == productId;
    }));
    // Price first, then quantity: 10 each, 5 ordered.
    EXPECT_EQ(detail->findChild<VText *>(u"purchaseOrderDetailLineFigures"_qs)->text(), u"10.00 x 5.0"_qs);

    // A dismissed question changes nothing.
    auto asking = detail->act(PurchaseOrderDetailScreen::Action::approve);
    VConfirmDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = detail->findChild<VConfirmDialog *>()) != nullptr; }));
    EXPECT_EQ(question->title(), u"Approve Purchase Order"_qs);
    // The task must end on a dismissal too, with the buttons released and the order still a draft.
    question->cancel();
    await(std::move(asking));
    EXPECT_FALSE(detail->isProcessing());
    EXPECT_EQ(shop.order(id).status, u"draft"_qs);

    auto approving = detail->act(PurchaseOrderDetailScreen::Action::approve);
    ASSERT_TRUE(waitUntil([&] { return (question = detail->findChild<VConfirmDialog *>()) != nullptr; }));
    // A second tap while the question is open starts nothing.
    await(detail->act(PurchaseOrderDetailScreen::Action::approve));
    // The second act() above returned while this question was still open, so confirming answers
    // the first tap alone.
    question->confirm();
    await(std::move(approving));
    EXPECT_EQ(shop.snack(), u"Purchase order approved successfully"_qs);
    // The badge changes once the page has read the order again, which can be after the action
    // itself has ended.
    ASSERT_TRUE(waitUntil([&] { return detail->statusBadge() && detail->statusBadge()->text() == u"Approved"_qs; }));
    EXPECT_FALSE(detail->isProcessing());
    QStringList labels;
    // The buttons are now those of an approved order, and enabled, so nothing of the processing
    // state is left.
    for (VButton *button : detail->actionButtons()) {
        labels << button->label();
        EXPECT_TRUE(button->isEnabled());
    }
    EXPECT_EQ(labels, (QStringList{u"Create Invoice"_qs, u"Mark as Received"_qs, u"Cancel"_qs}));
    // One request in spite of two taps and an earlier dismissal.
    EXPECT_EQ(shop.requestsTo(PurchaseShop::approvePath).size(), 1);
    EXPECT_EQ(shop.serverOrder(shop.order(id)).value("status", std::string()), "approved");
}

// The page works from what it read, while the approval is checked against the stored order, so the
// two can disagree.
TEST(PurchaseOrderDetailScreen, aRefusedActionShowsItsMessageAndEnablesTheButtonsAgain)
{
    PurchaseScreens shop;
    shop.scope.setOnline(false);
    const QString id = shop.create(shop.supplier(std::nullopt), {PurchaseShop::line(shop.product(std::nullopt))});
    auto *detail = shop.show<PurchaseOrderDetailScreen>(id);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == PurchaseOrderDetailScreen::View::shown; }));
    // Cancelled elsewhere after the page was read.
    execute(shop.db, u"UPDATE purchase_orders SET status = 'cancelled' WHERE id = ?"_qs, {id});
    // The page still shows a draft, so the question opens as usual and the refusal comes after the
    // confirm.
    auto approving = detail->act(PurchaseOrderDetailScreen::Action::approve);
    VConfirmDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = detail->findChild<VConfirmDialog *>()) != nullptr; }));
    question->confirm();
    await(std::move(approving));
    // The wording is left open; what counts is that an error is shown, the buttons work again and
    // the cancelled status is kept.
    EXPECT_FALSE(shop.snack().isEmpty());
    EXPECT_EQ(VSnackBar::shown(detail)->kind(), VSnackBarKind::error);
    EXPECT_FALSE(detail->isProcessing());
    EXPECT_EQ(shop.order(id).status, u"cancelled"_qs);
}

// With no page to go back to, the detail stays on screen and has to show that its order is gone.
TEST(PurchaseOrderDetailScreen, deletingADraftWithNoPageBelowStaysAndShowsItMissing)
{
    PurchaseScreens shop;
    shop.scope.setOnline(false);
    const QString id = shop.create(shop.supplier(std::nullopt), {PurchaseShop::line(shop.product(std::nullopt))});
    auto *detail = shop.show<PurchaseOrderDetailScreen>(id);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == PurchaseOrderDetailScreen::View::shown; }));
    auto deleting = detail->act(PurchaseOrderDetailScreen::Action::remove);
    VConfirmDialog *question = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (question = detail->findChild<VConfirmDialog *>()) != nullptr; }));
    // Deleting is marked as destructive in the question.
    EXPECT_TRUE(question->isDestructive());
    question->confirm();
    await(std::move(deleting));
    EXPECT_EQ(shop.snack(), u"Purchase order deleted"_qs);
    ASSERT_TRUE(waitUntil([&] { return detail->view() == PurchaseOrderDetailScreen::View::missing; }));
    EXPECT_EQ(count(shop.db, u"purchase_orders"_qs), 0);
    // Never on the server: its queued creation went with it.
    EXPECT_EQ(count(shop.db, u"sync_queue"_qs), 0);
}

// Counts are text, as typed into the fields. The message is expected in full, for refusals and for
// a successful save.
struct GrnCase
{
    QString received, rejected;
    QString message;
    bool saved;
};

TEST(GrnFormScreen, checksEachLinesCountsBeforeSaving)
{
    // The line expects 2.5 more (6.5 ordered, 4 received), shown and offered as 2.
    const GrnCase cases[] = {
        {u"3"_qs, u"0"_qs, u"Sugar: max 2"_qs, false},
        {u"2"_qs, u"3"_qs, u"Sugar: invalid quantities"_qs, false},
        {u"-1"_qs, u"0"_qs, u"Sugar: invalid quantities"_qs, false},
        {u"two"_qs, u"0"_qs, u"Sugar: invalid quantities"_qs, false},
        {u"2"_qs, u"x"_qs, u"Sugar: invalid quantities"_qs, false},
        {u""_qs, u"0"_qs, u"No items"_qs, false},
        {u"2"_qs, u"0"_qs, u"Saved successfully"_qs, true},
        {u"5"_qs, u"3"_qs, u"Saved successfully"_qs, true},
    };
    // Accepted goods are received less rejected, and the limit is 2. So 3 / 0 is refused for
    // exceeding it, while 5 / 3 is saved because 5 - 3 = 2. 2 / 3 fails since more is rejected
    // than came in, and a blank received count leaves no line to save.
    for (const GrnCase &c : cases) {
        SCOPED_TRACE((c.received + u" / "_qs + c.rejected).toStdString());
        PurchaseScreens shop;
        shop.scope.setOnline(false);
        const QString id = shop.create(shop.supplier(std::nullopt),
                                       {PurchaseShop::line(shop.product(std::nullopt, u"Sugar"_qs), 6.5)});
        // Updates every line in the table, which is just the one here because each case has its
        // own shop.
        execute(shop.db, u"UPDATE purchase_order_items SET received_quantity = 4"_qs);
        auto *form = shop.show<GrnFormScreen>(id);
        ASSERT_TRUE(waitUntil([&] { return form->view() == GrnFormScreen::View::form; }));
        ASSERT_EQ(form->drafts().size(), 1u);
        // 6.5 - 4 = 2.5 is still expected, and the field offers the whole number 2.
        EXPECT_EQ(form->drafts()[0].received->text(), u"2"_qs);
        EXPECT_EQ(form->drafts()[0].rejected->text(), u"0"_qs);
        form->drafts()[0].received->setText(c.received);
        form->drafts()[0].rejected->setText(c.rejected);
        // Blank notes are stored as null here, which the query below reads as 'none'; the order
        // form keeps such notes as typed.
        form->notes()->setText(u"   "_qs);
        await(form->submit());
        EXPECT_EQ(shop.snack(), c.message);
        // A refused count must leave no note behind.
        EXPECT_EQ(count(shop.db, u"goods_received_notes"_qs), c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(texts(shop.db, u"SELECT coalesce(notes, 'none') FROM goods_received_notes"_qs),
                      QStringList{u"none"_qs});
        }
    }
}

// Tells two empty situations apart: an order that is fully received still gets the form, an
// unknown order gets an error.
TEST(GrnFormScreen, anOrderWithNothingToReceiveOrNoOrderAtAllSaysSo)
{
    PurchaseScreens shop;
    shop.scope.setOnline(false);
    const QString id = shop.create(shop.supplier(std::nullopt), {PurchaseShop::line(shop.product(std::nullopt), 3)});
    // 3 ordered and 3 received leave nothing open, so the form has no line to offer.
    execute(shop.db, u"UPDATE purchase_order_items SET received_quantity = 3"_qs);
    auto *form = shop.show<GrnFormScreen>(id);
    ASSERT_TRUE(waitUntil([&] { return form->view() == GrnFormScreen::View::form; }));
    EXPECT_TRUE(form->drafts().empty());
    // Saving is still possible to try, and it answers with a message instead of writing an empty
    // note.
    EXPECT_TRUE(form->saveButton()->isVisible());
    await(form->submit());
    EXPECT_EQ(shop.snack(), u"No items"_qs);

    // Replaces the first form, which is destroyed here, so only the new pointer is used from now
    // on.
    auto *missing = shop.show<GrnFormScreen>(u"no-such-order"_qs);
    ASSERT_TRUE(waitUntil([&] { return missing->view() == GrnFormScreen::View::error; }));
    EXPECT_EQ(missing->error(), u"Purchase Order not found"_qs);
    // With no order there is nothing a save could belong to, so the button is hidden.
    EXPECT_FALSE(missing->saveButton()->isVisible());
}

} // namespace
