/*
 * Drives both document tabs through the contact's detail screen: a test writes rows into the
 * fixture's database, opens the contact's route, selects a tab and then reads its model, view
 * state and filter bar. TabsShop holds the shared contact and these helpers, and its inserts mark
 * their table as changed so that an open tab reads again. The product choice sits in an app-scoped
 * ContactItemFilterState keyed by contact, which is how a choice made in one tab reaches the
 * other. Loading is asynchronous, so checks come after a wait on the state they depend on.
 */
#include "features/contacts/ui/widgets/contact_orders_tab.h"

#include "features/contacts/providers/contact_item_filter_state.h"
#include "features/contacts/ui/screens/contact_detail_screen.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "features/contacts/ui/widgets/contact_document_list_model.h"
#include "features/contacts/ui/widgets/contact_product_filter_bar.h"
#include "features/contacts/ui/widgets/contact_product_picker_sheet.h"
#include "features/contacts/ui/widgets/contact_purchases_tab.h"
#include "features/orders/ui/order_screen_fixture.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "table_rows.h"

#include "shared/widgets/v_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>

#include <gtest/gtest.h>

// A contact's orders and purchases tabs: what each lists, the product filter both share, the
// picker that chooses it, and where a tap on a row leads.

namespace {

using Row = std::vector<std::pair<QString, SqlValue>>;

// Epoch seconds at 10:00 local time, counted in days from 1 May 2026: ordersDay(2) is 3 May. A
// larger offset is a later document, so the newest-first order a test expects can be read from its
// arguments.
qint64 ordersDay(int offset)
{
    return QDateTime(QDate(2026, 5, 1).addDays(offset), QTime(10, 0)).toSecsSinceEpoch();
}

struct TabsShop : OrderScreenShop
{
    // Offline: the detail's balance is the local one and nothing asks the server.
    TabsShop() { scope.setOnline(false); }

    // Initialised after the OrderScreenShop base, so scope is ready to use, and before the
    // constructor body, so the contact is already written when the shop goes offline.
    QString contact = addSupplierCustomer();

    // Both roles are set so that one contact can own sales as well as purchase documents. A second
    // call gives a second contact that differs in its id alone, which the per-contact filter test
    // relies on.
    QString addSupplierCustomer()
    {
        const QString id = newId();
        ContactsCompanion row = ContactsCompanion::insert(id, u"Nour Foods"_qs);
        row.isCustomer = true;
        row.isSupplier = true;
        await(scope.database().insert(row));
        return id;
    }
    void insert(const QString &table, Row values)
    {
        // As a writer of the app would: the watched queries of the table run again.
        await(scope.database().run([table, values](SqlConnection &c) {
            TableRows::insertRow(c, table, values);
            // Without this mark an open tab would have no reason to read again;
            // followsNewDocumentsWhileOpen depends on it.
            c.markTablesChanged({table});
        }));
    }
    // The number comes from the id, so "po1" is listed as PO-po1, and the supplier is the shop's
    // contact. The same instant goes into date and created_at, so the two columns cannot disagree
    // about the order of rows.
    void purchaseOrder(const QString &id, const QString &status, int date, const QStringList &products = {})
    {
        insert(u"purchase_orders"_qs, {{u"id"_qs, id},
                                       {u"po_number"_qs, u"PO-"_qs + id},
                                       {u"supplier_id"_qs, contact},
                                       {u"status"_qs, status},
                                       {u"date"_qs, ordersDay(date)},
                                       {u"total_amount"_qs, 1500.5},
                                       {u"created_at"_qs, ordersDay(date)}});
        // One item row per product ties the order to what the product filter looks for; with the
        // default empty list the order has no items and no product choice can match it.
        for (const QString &p : products)
            insert(u"purchase_order_items"_qs, {{u"id"_qs, newId()}, {u"purchase_order_id"_qs, id}, {u"product_id"_qs, p}});
    }
    // The counterpart of purchaseOrder in the invoice tables, where the number starts with PINV-
    // and the date and amount columns are invoice_date and total.
    void invoice(const QString &id, const QString &status, int date, const QStringList &products = {})
    {
        insert(u"purchase_invoices"_qs, {{u"id"_qs, id},
                                         {u"invoice_number"_qs, u"PINV-"_qs + id},
                                         {u"supplier_id"_qs, contact},
                                         {u"status"_qs, status},
                                         {u"invoice_date"_qs, ordersDay(date)},
                                         {u"total"_qs, 240.0},
                                         {u"created_at"_qs, ordersDay(date)}});
        for (const QString &p : products)
            insert(u"purchase_invoice_items"_qs,
                   {{u"id"_qs, newId()}, {u"purchase_invoice_id"_qs, id}, {u"product_id"_qs, p}});
    }
    // A purchase voucher with no link column to an invoice: whether it counts as booked by one can
    // be told here from the description, so the caller's wording decides if it is listed.
    void journal(const QString &id, int date, const QString &description)
    {
        insert(u"vouchers"_qs, {{u"id"_qs, id},
                                {u"voucher_number"_qs, u"JV-"_qs + id},
                                {u"type"_qs, u"PURCHASE_PV"_qs},
                                {u"status"_qs, u"approved"_qs},
                                {u"contact_id"_qs, contact},
                                {u"description"_qs, description},
                                {u"voucher_date"_qs, ordersDay(date)},
                                {u"created_at"_qs, ordersDay(date)}});
    }

    ContactDetailScreen *openDetail()
    {
        open(u"/contacts/detail/"_qs + contact);
        ContactDetailScreen *detail = visible<ContactDetailScreen>();
        // The tabs are fetched after this wait, once the screen reports that the contact is shown.
        // The null check lets the wait run out instead of crashing when the route brought up no
        // detail screen.
        waitUntil([&] { return detail && detail->view() == ContactDetailScreen::View::shown; });
        return detail;
    }
    // Selects the tab first, then waits until it has left the loading view. List, empty and error
    // all end the wait, so the empty-state and failed-read tests can share this helper.
    ContactOrdersTab *ordersTab(ContactDetailScreen *detail)
    {
        detail->tabBar()->setCurrentIndex(ContactDetailScreen::ordersTab);
        auto *tab = static_cast<ContactOrdersTab *>(detail->tabPage(ContactDetailScreen::ordersTab));
        waitUntil([&] { return tab->view() != ContactDocumentsTab::View::loading; });
        return tab;
    }
    // Same steps as ordersTab. The shared-filter test keeps using this pointer after switching to
    // the orders tab, so a page has to stay alive while another one is selected.
    ContactPurchasesTab *purchasesTab(ContactDetailScreen *detail)
    {
        detail->tabBar()->setCurrentIndex(ContactDetailScreen::purchasesTab);
        auto *tab = static_cast<ContactPurchasesTab *>(detail->tabPage(ContactDetailScreen::purchasesTab));
        waitUntil([&] { return tab->view() != ContactDocumentsTab::View::loading; });
        return tab;
    }
    // Taken from the app scope and not from a screen, so a test can set a choice before any detail
    // screen exists and read it back after a tab has cleared it.
    ContactItemFilterState &filter() { return scope.appScope().service<ContactItemFilterState>(); }
};

// Keeps the model's row order, so comparing the result checks the sorting as well as which
// documents are present.
QStringList titles(const ContactDocumentsTab *tab)
{
    QStringList out;
    for (const ContactDocumentItem &item : tab->model().items())
        out << item.title;
    return out;
}

TEST(ContactOrdersTab, listsTheCustomersOrdersNewestFirstUnderTheirShortId)
{
    TabsShop shop;
    shop.addSale({.id = u"3f2b8c1e-0d4a-4c1b-9e7a-5b6c7d8e9f0a"_qs, .amount = 1250, .customer = shop.contact, .minute = 1});
    shop.addSale({.id = u"ab12c"_qs, .amount = 40, .status = u"pending"_qs, .customer = shop.contact, .minute = 5});
    // Belongs to another customer and has the latest minute, so it would head the list if the tab
    // did not restrict itself to its contact.
    shop.addSale({.amount = 99, .customer = shop.addContact(u"Someone Else"_qs), .minute = 9});
    ContactOrdersTab *tab = shop.ordersTab(shop.openDetail());
    ASSERT_EQ(tab->view(), ContactDocumentsTab::View::list);
    // The sale at minute 5 comes before the one at minute 1. The long id is cut to its last eight
    // characters, 7d8e9f0a, while ab12c is shorter than that and is shown whole.
    EXPECT_EQ(titles(tab), (QStringList{u"Order #AB12C"_qs, u"Order #7D8E9F0A"_qs}));
    const ContactDocumentItem &first = tab->model().items().front();
    EXPECT_EQ(first.status, u"pending"_qs);
    EXPECT_EQ(ContactDocumentListModel::amountText(tab->model().items().back()), u"1,250.00"_qs);

    tab->openRow(0);
    shop.settle();
    // The route carries the stored id in its own letter case, not the upper-case short form from
    // the title.
    EXPECT_EQ(shop.router->currentPath(), u"/orders/ab12c"_qs);
}

// An id shorter than eight characters is neither padded nor rejected, and an empty one stays
// empty.
TEST(ContactOrdersTab, shortIdTakesTheLastEightCharactersInUpperCase)
{
    EXPECT_EQ(ContactOrdersTab::shortId(u"3f2b8c1e-0d4a-4c1b-9e7a-5b6c7d8e9f0a"_qs), u"7D8E9F0A"_qs);
    EXPECT_EQ(ContactOrdersTab::shortId(u"ab12c"_qs), u"AB12C"_qs);
    EXPECT_EQ(ContactOrdersTab::shortId(u""_qs), u""_qs);
}

TEST(ContactOrdersTab, aCustomerWithoutOrdersSeesTheEmptyState)
{
    TabsShop shop;
    ContactOrdersTab *tab = shop.ordersTab(shop.openDetail());
    EXPECT_EQ(tab->view(), ContactDocumentsTab::View::empty);
    EXPECT_EQ(tab->emptyState()->title(), u"No orders found"_qs);
}

TEST(ContactOrdersTab, aFailedReadShowsTheErrorAndRetryReadsAgain)
{
    TabsShop shop;
    shop.addSale({.customer = shop.contact});
    // With its table renamed the read of the orders fails. This has to happen before the tab
    // opens, so that the first load is the one that hits the error.
    await(shop.scope.database().rawExecute(u"ALTER TABLE orders RENAME TO orders_away"_qs));
    ContactOrdersTab *tab = shop.ordersTab(shop.openDetail());
    ASSERT_EQ(tab->view(), ContactDocumentsTab::View::error);
    // The table must be back before the tap, or the retry would fail in the same way. The sale
    // written at the start went along with both renames, hence the single row expected below.
    await(shop.scope.database().rawExecute(u"ALTER TABLE orders_away RENAME TO orders"_qs));
    auto *retry = tab->findChild<VButton *>(u"contactDocumentsRetry"_qs);
    ASSERT_NE(retry, nullptr);
    TabsShop::tap(retry);
    ASSERT_TRUE(waitUntil([&] { return tab->view() == ContactDocumentsTab::View::list; }));
    EXPECT_EQ(tab->model().items().size(), 1u);
}

TEST(ContactPurchasesTab, listsOrdersInvoicesAndUnbookedJournalsNewestFirst)
{
    TabsShop shop;
    shop.purchaseOrder(u"po1"_qs, u"sent"_qs, 0);
    // This number is PINV-pi1, while the journal below writes it as PINV-PI1: recognising a booked
    // journal has to ignore letter case. That journal is a day newer than the invoice and would be
    // listed above it if it were not left out.
    shop.invoice(u"pi1"_qs, u"approved"_qs, 2);
    // Booked by the invoice above: the invoice stands for it.
    shop.journal(u"v1"_qs, 3, u"Purchase invoice PINV-PI1"_qs);
    // Its description names no invoice, so nothing else in the list stands for this purchase and
    // it keeps a row of its own.
    shop.journal(u"v2"_qs, 4, u"Opening stock bought before the system"_qs);
    ContactPurchasesTab *tab = shop.purchasesTab(shop.openDetail());
    ASSERT_EQ(tab->view(), ContactDocumentsTab::View::list);
    EXPECT_EQ(titles(tab), (QStringList{u"JV-v2"_qs, u"PINV-pi1"_qs, u"PO-po1"_qs}));
    const std::vector<ContactDocumentItem> &items = tab->model().items();
    // A journal row is labelled as an invoice like a real one; the tag is what tells the two
    // apart, and the real invoice in the next row has none.
    EXPECT_EQ(items[0].tag, u"from JE"_qs);
    EXPECT_EQ(items[0].kindLabel, u"Invoice"_qs);
    EXPECT_TRUE(items[1].tag.isEmpty());
    EXPECT_EQ(items[2].kindLabel, u"PO"_qs);
    // No thousands separator here, whereas the same function gives 1,250.00 for a row of the
    // orders tab: the grouping depends on the item it is given.
    EXPECT_EQ(ContactDocumentListModel::amountText(items[2]), u"1500.50"_qs);
    // A sent order and an approved invoice wear the same pill.
    EXPECT_EQ(items[1].statusColor, items[2].statusColor);

    // Rows by position in the newest-first list. Each kind of document opens under its own route,
    // and the journal opens as a voucher although its label says invoice.
    const std::pair<int, QString> routes[] = {
        {0, u"/vouchers/v2"_qs}, {1, u"/purchase-invoices/pi1"_qs}, {2, u"/purchase-orders/po1"_qs}};
    for (const auto &[row, path] : routes) {
        tab->openRow(row);
        shop.settle();
        EXPECT_EQ(shop.router->currentPath(), path);
        // Goes back to the detail screen so that the next row is opened from the same tab;
        // settling lets the navigation finish before the path is compared again.
        shop.router->pop();
        shop.settle();
    }
}

TEST(ContactPurchasesTab, followsNewDocumentsWhileOpen)
{
    TabsShop shop;
    ContactPurchasesTab *tab = shop.purchasesTab(shop.openDetail());
    ASSERT_EQ(tab->view(), ContactDocumentsTab::View::empty);
    EXPECT_EQ(tab->emptyState()->title(), u"No purchase orders or invoices"_qs);
    // Nothing is done to the tab itself: it has to leave the empty view because the insert marked
    // purchase_invoices as changed.
    shop.invoice(u"pi9"_qs, u"draft"_qs, 1);
    ASSERT_TRUE(waitUntil([&] { return tab->view() == ContactDocumentsTab::View::list; }));
    EXPECT_EQ(titles(tab), QStringList{u"PINV-pi9"_qs});
}

// Eight statuses share five colours: approved looks like sent, paid looks like received, and
// posted takes the draft colour.
TEST(ContactPurchasesTab, statusPillsFollowTheStatus)
{
    const std::pair<QString, QColor> cases[] = {
        {u"draft"_qs, ContactDetailColors::statusDraft},       {u"sent"_qs, ContactDetailColors::statusSent},
        {u"approved"_qs, ContactDetailColors::statusSent},     {u"received"_qs, ContactDetailColors::statusDone},
        {u"paid"_qs, ContactDetailColors::statusDone},         {u"partial_paid"_qs, ContactDetailColors::statusPartial},
        {u"cancelled"_qs, ContactDetailColors::statusCancelled}, {u"posted"_qs, ContactDetailColors::statusDraft},
    };
    for (const auto &[status, color] : cases)
        EXPECT_EQ(ContactPurchasesTab::statusColor(status), color) << status.toStdString();
}

TEST(ContactDocumentTabs, aProductChosenInOneTabNarrowsBothAndClearingItInEitherClearsBoth)
{
    TabsShop shop;
    const QString oil = shop.addProduct(u"Olive Oil"_qs);
    const QString rice = shop.addProduct(u"Basmati Rice"_qs);
    shop.addSale({.id = u"with-oil"_qs, .customer = shop.contact, .minute = 1}, {{.product = oil, .name = u"Olive Oil"_qs}});
    shop.addSale({.id = u"rice-only"_qs, .customer = shop.contact, .minute = 2}, {{.product = rice, .name = u"Rice"_qs}});
    shop.purchaseOrder(u"po-oil"_qs, u"sent"_qs, 0, {oil});
    shop.purchaseOrder(u"po-rice"_qs, u"sent"_qs, 1, {rice});
    shop.invoice(u"pi-oil"_qs, u"approved"_qs, 2, {oil});
    shop.journal(u"v-open"_qs, 3, u"Opening balance"_qs);
    ContactDetailScreen *detail = shop.openDetail();
    ContactPurchasesTab *purchases = shop.purchasesTab(detail);
    // Two purchase orders, one invoice and the journal; the two sales belong to the other tab.
    ASSERT_EQ(purchases->model().items().size(), 4u);

    // Written straight into the shared state, without the picker, to show that the tabs follow the
    // state and not a choice of their own.
    shop.filter().setProductIds(shop.contact, {oil});
    // Journal rows go: the sets hold purchase orders and invoices only.
    ASSERT_TRUE(waitUntil([&] { return titles(purchases) == QStringList({u"PINV-pi-oil"_qs, u"PO-po-oil"_qs}); }));
    // The chip shows the product's name while the state holds its id, so the text gets a wait of
    // its own and is not assumed to arrive together with the filtered rows.
    ASSERT_TRUE(waitUntil([&] { return purchases->filterBar()->chipText() == u"Olive Oil"_qs; }));
    EXPECT_EQ(purchases->filterBar()->pickButton()->label(), u"Change product"_qs);

    ContactOrdersTab *orders = shop.ordersTab(detail);
    // The id with-oil has exactly eight characters, so the short form is the entire id in upper
    // case.
    ASSERT_TRUE(waitUntil([&] { return titles(orders) == QStringList{u"Order #WITH-OIL"_qs}; }));
    // In Qt a widget counts as visible only while its ancestors are, so the chip is checked on the
    // tab that is currently selected.
    EXPECT_TRUE(orders->filterBar()->chip()->isVisible());

    // Clearing in the orders tab must empty the shared state as well. The purchases tab, where the
    // choice was first seen, then gets its four rows back, journal included, without being
    // selected again.
    TabsShop::tap(orders->filterBar()->clearButton());
    ASSERT_TRUE(waitUntil([&] { return orders->model().items().size() == 2; }));
    EXPECT_TRUE(shop.filter().productIds(shop.contact).isEmpty());
    EXPECT_EQ(orders->filterBar()->pickButton()->label(), u"Filter by product"_qs);
    EXPECT_FALSE(orders->filterBar()->chip()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return purchases->model().items().size() == 4; }));
}

TEST(ContactDocumentTabs, theChoiceStaysWithTheContactAcrossOpeningsAndNotWithOthers)
{
    TabsShop shop;
    const QString oil = shop.addProduct(u"Olive Oil"_qs);
    const QString other = shop.addSupplierCustomer();
    // Set before the screen is opened, so the tab has to pick the choice up from the state when it
    // is created.
    shop.filter().setProductIds(shop.contact, {oil});
    ContactOrdersTab *orders = shop.ordersTab(shop.openDetail());
    EXPECT_EQ(orders->productIds(), QStringList{oil});

    shop.open(u"/contacts/detail/"_qs + other);
    auto *detail = shop.visible<ContactDetailScreen>();
    ASSERT_TRUE(waitUntil([&] { return detail && detail->view() == ContactDetailScreen::View::shown; }));
    EXPECT_TRUE(shop.ordersTab(detail)->productIds().isEmpty());
}

// The id matches no product row, so there is no name to show. The filter stays in force and the
// chip falls back to a general word; settling first makes sure the text checked is the one left
// after the lookup.
TEST(ContactDocumentTabs, aChosenProductThatIsGoneShowsAsProduct)
{
    TabsShop shop;
    shop.filter().setProductIds(shop.contact, {u"deleted-product"_qs});
    ContactOrdersTab *orders = shop.ordersTab(shop.openDetail());
    shop.settle();
    EXPECT_EQ(orders->filterBar()->chipText(), u"Product"_qs);
}

TEST(ContactProductPickerSheet, searchesByNameOrCodeAndReturnsTheTappedProduct)
{
    TabsShop shop;
    shop.addProduct(u"Olive Oil"_qs);
    shop.addProduct(u"Green Tea"_qs);
    // The last argument names products as the changed table, as a raw statement is given no table
    // name otherwise.
    await(shop.scope.database().rawExecute(u"UPDATE products SET code = 'GT-77' WHERE name = 'Green Tea'"_qs, {},
                                           {u"products"_qs}));
    ContactOrdersTab *orders = shop.ordersTab(shop.openDetail());
    orders->filterBar()->pickProduct();
    shop.settle();
    // Searched for from the window, since the sheet is not part of the tab that opened it.
    auto *picker = shop.window.findChild<ContactProductPickerSheet *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(waitUntil([&] { return picker->isSettled(); }));
    EXPECT_EQ(picker->rowCount(), 2);
    EXPECT_EQ(picker->searchField()->placeholderText(), u"Search…"_qs);

    picker->searchField()->setText(u"  zzz "_qs);
    // The search text is trimmed before use. Being settled is not enough to wait for, because the
    // sheet may still be settled on the previous search; the text has to match too.
    ASSERT_TRUE(waitUntil([&] { return picker->isSettled() && picker->searchText() == u"zzz"_qs; }));
    EXPECT_TRUE(picker->showsEmpty());
    EXPECT_EQ(picker->emptyLabel()->text(), u"No matches"_qs);

    // The name Green Tea does not contain gt-7, so this hit can come only from the code GT-77,
    // matched in part and without regard to case.
    picker->searchField()->setText(u"gt-7"_qs);
    ASSERT_TRUE(waitUntil([&] { return picker->isSettled() && picker->searchText() == u"gt-7"_qs; }));
    ASSERT_EQ(picker->rowCount(), 1);
    EXPECT_EQ(picker->productAt(0).name, u"Green Tea"_qs);
    picker->pickRow(0);
    shop.settle();
    // The picked product travels back through the filter state to the bar of the tab that opened
    // the sheet.
    ASSERT_TRUE(waitUntil([&] { return orders->filterBar()->chipText() == u"Green Tea"_qs; }));
    EXPECT_EQ(orders->productIds().size(), 1);
}

TEST(ContactProductPickerSheet, closingItWithoutAChoiceChangesNothing)
{
    TabsShop shop;
    shop.addProduct(u"Olive Oil"_qs);
    ContactOrdersTab *orders = shop.ordersTab(shop.openDetail());
    orders->filterBar()->pickProduct();
    shop.settle();
    auto *picker = shop.window.findChild<ContactProductPickerSheet *>();
    ASSERT_NE(picker, nullptr);
    // Closes the sheet around the picker without a row having been picked. The product list must
    // stay empty and not take over whatever row was on show.
    VSheet::closeHolding(picker);
    shop.settle();
    EXPECT_TRUE(orders->productIds().isEmpty());
    EXPECT_FALSE(orders->filterBar()->chip()->isVisible());
}

} // namespace
