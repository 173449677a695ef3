/*
 * Registers pictures of a contact's detail screen for a customer, a supplier and an employee. A
 * DetailScene describes one picture, and detailScene() turns it into a function that seeds the
 * data and opens the screen, and one that selects the tab and waits for its rows. Connectivity,
 * data and the product filter are all set before the shell is created, so the screen starts from
 * them. The seeded rows belong together: documents refer to contacts and products by id, and the
 * supplier's vouchers add up to its balance.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/utils/connectivity_monitor.h"
#include "core/utils/connectivity_source.h"
#include "features/contacts/providers/contact_item_filter_state.h"
#include "features/contacts/ui/screens/contact_detail_screen.h"
#include "features/contacts/ui/widgets/contact_documents_tab.h"
#include "features/contacts/ui/widgets/contact_product_filter_bar.h"
#include "features/contacts/ui/widgets/contact_product_picker_sheet.h"
#include "orders_table.h"
#include "products_table.h"
#include "purchase_orders_table.h"
#include "purchase_seed.h"
#include "vouchers_table.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTabBar>
#include <QWidget>

#include <functional>

namespace {

// Runs the loop only while the condition fails and for three seconds at most. Running out of time
// looks the same as success, so the code after it tests again.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A device with no network link: the balance's freshness line says when it was last brought up
// to date.
class NoLinks final : public ConnectivitySource
{
public:
    // Answers every check with no link and has nothing to wait for, so the picture does not depend
    // on the network of the machine that takes it.
    QCoro::Task<ConnectivityReport> check() override
    {
        ConnectivityReport none{LinkKind::none};
        co_return none;
    }
};

// Any language other than "ar" gets the English text. Both are decoded as UTF-8, which the Arabic
// needs.
QString pick(const QString &language, const char *english, const char *arabic)
{
    return QString::fromUtf8(language == u"ar" ? arabic : english);
}

// Three people of the shop: a customer with sales, a supplier with purchase orders, invoices and
// an opening purchase booked by hand, and an employee with nothing but a salary advance.
void seedPeople(AppScope &scope, const QString &language)
{
    // The vouchers below book to accounts such as acc-1140 that this function does not insert, so
    // the ledger is seeded first.
    seedLedger(scope);
    auto seeded = scope.appDatabase().transaction([language](SqlConnection &c) {
        // Day 0 lies 40 days back and days count forward from it, so a higher number is more
        // recent.
        const DateTime base = DateTime::fromUnixSeconds(DateTime::now().toUnixSeconds() - qint64(40) * 86400);
        // The hour is added to the present time of day and is not an hour on the clock: at(39, 9)
        // is 15 hours before now, at(38, 11) is 37 hours before now. With days up to 39 and hours
        // below 24 the result stays in the past.
        auto at = [&](int day, int hour) { return base.addSecs(qint64(day) * 86400 + qint64(hour) * 3600); };
        // Inserts one contact. Email and the English address may be null, which leaves their
        // columns unset; the Arabic address is looked at only when there is an English one.
        auto person = [&](const char *id, const char *en, const char *ar, const char *phone, const char *email,
                          const char *addressEn, const char *addressAr, bool customer, bool supplier, bool employee,
                          double balance) {
            ContactsCompanion row = ContactsCompanion::insert(QString::fromLatin1(id), pick(language, en, ar));
            row.phone = QString::fromLatin1(phone);
            if (email)
                row.email = QString::fromLatin1(email);
            if (addressEn)
                row.address = pick(language, addressEn, addressAr);
            row.isCustomer = customer;
            row.isSupplier = supplier;
            row.isEmployee = employee;
            row.balance = balance;
            row.synced = true;
            // Takes what follows the first dash, so cd-1201 has the server id 1201.
            row.serverId = QString::fromLatin1(id).section(u'-', 1);
            row.updatedAt = at(39, 9);
            c.insert(row);
        };
        person("cd-1201", "Layla Mansour", "ليلى منصور", "+966 55 120 4471", "layla.mansour@mail.test", "Olaya St. 14, Riyadh",
               "شارع العليا ١٤، الرياض", true, false, false, 1840);
        person("cd-3307", "Al-Noor Trading Co.", "مؤسسة النور التجارية", "011 466 2100", "orders@alnoor.test",
               "Industrial Area 2, Dammam", "المنطقة الصناعية الثانية، الدمام", false, true, false, 6275.5);
        // person() has no parameter for the tax number, so it is added to the row just inserted.
        c.execute(u"UPDATE contacts SET tax_number = '300512874600003' WHERE id = 'cd-3307'"_qs);
        person("cd-4410", "Sami Haddad", "سامي حداد", "+966 50 771 0932", nullptr, nullptr, nullptr, false, false, true, 0);

        // These products belong to this file's scenes and do not need the catalogue seed. Sales
        // and purchases below refer to them by id, so they are inserted first.
        const std::tuple<const char *, const char *, const char *, double> products[] = {
            {"cdp-oil", "Olive Oil 1 L", "زيت زيتون ١ لتر", 32.5},
            {"cdp-rice", "Basmati Rice 5 kg", "أرز بسمتي ٥ كغ", 54},
            {"cdp-dates", "Sukkari Dates 1 kg", "تمر سكري ١ كغ", 45},
            {"cdp-tea", "Green Tea 100 bags", "شاي أخضر ١٠٠ كيس", 18.75},
        };
        for (const auto &[id, en, ar, price] : products) {
            ProductsCompanion row = ProductsCompanion::insert(QString::fromLatin1(id), pick(language, en, ar), price);
            // Drops the four characters of "cdp-" and capitalises the rest: cdp-oil gets the code
            // OIL-01.
            row.code = QString::fromLatin1(id).mid(4).toUpper() + u"-01"_qs;
            c.insert(row);
        }

        // The customer's sales, newest first on screen.
        const std::tuple<const char *, double, const char *, int, const char *> sales[] = {
            {"8c41d2e0-5a7b-4f11-9d3e-2b6f0a9c71e4", 1250, "completed", 38, "cdp-oil"},
            {"1f7a3c55-e2d9-4b80-a614-7c0e9b5d2f38", 342.75, "pending", 36, "cdp-rice"},
            {"d93b06aa-41c2-4e5f-8a77-0b1c2d3e4f50", 89.5, "confirmed", 30, "cdp-tea"},
            {"57e2f1b9-0c3d-4a6e-b8f7-19a2b3c4d5e6", 2140, "delivered", 21, "cdp-dates"},
            {"a0b1c2d3-e4f5-4061-8273-9a8b7c6d5e4f", 460, "cancelled", 12, "cdp-oil"},
            {"6e5d4c3b-2a19-4807-b6a5-948372615041", 615.25, "completed", 4, "cdp-rice"},
        };
        // Each sale gets one row in orders and one line. The day decides its place on screen, not
        // its position in the array.
        for (const auto &[id, amount, status, day, product] : sales) {
            OrdersCompanion row = OrdersCompanion::insert(QString::fromLatin1(id), amount);
            row.orderStatus = QString::fromLatin1(status);
            row.customerId = u"cd-1201"_qs;
            // Paid in full whatever the status, the pending and cancelled ones included.
            row.paidAmount = amount;
            row.synced = true;
            row.createdAt = at(day, 11);
            c.insert(row);
            // The line's id is built from the first eight characters of the order's, as in
            // 8c41d2e0-line, so those must differ between orders. Two pieces at half the amount
            // keep the line equal to the order: 2 x 625 for 1250.
            c.insert(OrderItemsCompanion::insert(QString::fromLatin1(id).left(8) + u"-line"_qs, QString::fromLatin1(id),
                                                 QString::fromLatin1(product), QString::fromLatin1(product), 2,
                                                 amount / 2));
        }

        // The supplier's purchases: orders, invoices, and an opening purchase booked by hand.
        const std::tuple<const char *, const char *, const char *, double, int, const char *> orders[] = {
            {"cd-po1", "PO-2026-0041", "received", 8420, 33, "cdp-rice"},
            {"cd-po2", "PO-2026-0047", "sent", 1960, 17, "cdp-oil"},
            {"cd-po3", "PO-2026-0052", "draft", 735.5, 3, "cdp-tea"},
        };
        // Each order has a single line of 40 pieces, its price worked out from the total: 8420 /
        // 40 is 210.5. Line and order therefore agree whatever total is entered.
        for (const auto &[id, number, status, total, day, product] : orders) {
            PurchaseOrdersCompanion row = PurchaseOrdersCompanion::insert(
                QString::fromLatin1(id), QString::fromLatin1(number), u"cd-3307"_qs, at(day, 10));
            row.status = QString::fromLatin1(status);
            row.totalAmount = total;
            row.createdAt = at(day, 10);
            c.insert(row);
            c.insert(PurchaseOrderItemsCompanion::insert(QString::fromLatin1(id) + u"-1"_qs, QString::fromLatin1(id),
                                                         QString::fromLatin1(product), 40, total / 40, total));
        }
        const std::tuple<const char *, const char *, const char *, double, int, const char *> invoices[] = {
            {"cd-pi1", "PINV-000318", "paid", 8420, 31, "cdp-rice"},
            {"cd-pi2", "PINV-000325", "partial_paid", 3150.25, 14, "cdp-oil"},
            {"cd-pi3", "PINV-000331", "approved", 1275, 6, "cdp-dates"},
        };
        // Invoices are filled in as a PurchaseSeed, which then writes itself on the same
        // connection and so within the same transaction.
        for (const auto &[id, number, status, total, day, product] : invoices) {
            PurchaseSeed invoice;
            invoice.id = QString::fromLatin1(id);
            invoice.number = QString::fromLatin1(number);
            invoice.supplierId = u"cd-3307"_qs;
            invoice.status = QString::fromLatin1(status);
            invoice.total = total;
            invoice.invoiceDate = at(day, 14);
            invoice.createdAt = at(day, 14);
            // Again 40 pieces at a fortieth of the total, so the first invoice matches the first
            // order: the same 8420 for the same rice.
            invoice.lines = {{invoice.id + u"-1"_qs, QString::fromLatin1(product), 40, total / 40, total}};
            invoice.write(c);
        }
        // Books one amount on two accounts: a line ending in -d debits the first, a line ending in
        // -c credits the second. Both lines take the same amount, so each voucher balances by
        // construction.
        auto voucher = [&](const char *id, const char *number, const char *type, int day, const QString &description,
                           const char *contact, double amount, const char *debitAccount, const char *creditAccount) {
            VouchersCompanion row = VouchersCompanion::insert(QString::fromLatin1(id), QString::fromLatin1(number),
                                                              QString::fromLatin1(type), at(day, 12));
            row.status = u"approved"_qs;
            row.contactId = QString::fromLatin1(contact);
            row.description = description;
            row.totalAmount = amount;
            row.synced = true;
            row.createdAt = at(day, 12);
            c.insert(row);
            VoucherItemsCompanion debit = VoucherItemsCompanion::insert(QString::fromLatin1(id) + u"-d"_qs,
                                                                        QString::fromLatin1(id),
                                                                        QString::fromLatin1(debitAccount), QString());
            debit.debit = amount;
            c.insert(debit);
            VoucherItemsCompanion credit = VoucherItemsCompanion::insert(QString::fromLatin1(id) + u"-c"_qs,
                                                                         QString::fromLatin1(id),
                                                                         QString::fromLatin1(creditAccount), QString());
            credit.credit = amount;
            c.insert(credit);
        };
        // The invoices' own bookings (their numbers in the description) and a hand-booked opening.
        voucher("cd-v1", "PURCHASE-PV-0318", "PURCHASE_PV", 31, u"Purchase invoice #PINV-000318"_qs, "cd-3307", 8420,
                "acc-1140", "acc-2100");
        // Has the same type as the voucher before it, but its description names no invoice. Keep
        // invoice numbers out of this text, or it no longer reads as a purchase booked by hand.
        voucher("cd-v2", "JV-000027", "PURCHASE_PV", 36, pick(language, "Opening stock from Al-Noor", "بضاعة أول المدة من النور"),
                "cd-3307", 4520.5, "acc-1140", "acc-2100");
        // A payment turns the supplier's account around and debits acc-2100. The three supplier
        // vouchers leave 8420 + 4520.5 - 6665 = 6275.5, the balance given to cd-3307 above; change
        // one of these figures and the balance has to follow.
        voucher("cd-v3", "PV-000081", "PV", 20, pick(language, "Payment to Al-Noor", "دفعة إلى النور"), "cd-3307", 6665,
                "acc-2100", "acc-1113");
        // Same day and same amount as the customer's newest sale, the completed one of 1250.
        voucher("cd-v4", "POS-RV-1188", "POS_RV", 38, pick(language, "Sale on account", "بيع آجل"), "cd-1201", 1250,
                "acc-1130", "acc-4100");
        // The receipt credits acc-1130, the account the sale before it debited.
        voucher("cd-v5", "RV-000131", "RV", 33, pick(language, "Receipt from Layla", "قبض من ليلى"), "cd-1201", 600,
                "acc-1111", "acc-1130");
    });
    QCoro::waitFor(seeded);
    // Announced only after the transaction has been waited for. The tables are listed by hand, so
    // a seed that starts writing to another one needs its name added here.
    scope.appDatabase().markTablesChanged({u"contacts"_qs, u"products"_qs, u"orders"_qs, u"order_items"_qs,
                                           u"purchase_orders"_qs, u"purchase_order_items"_qs, u"purchase_invoices"_qs,
                                           u"purchase_invoice_items"_qs, u"vouchers"_qs, u"voucher_items"_qs});
}

// Returns the visible detail screen, the last one found if there are several, or null if none is
// showing. Hidden ones are passed over, so a screen kept in the background is not operated by
// mistake.
ContactDetailScreen *detailOf(QWidget &window)
{
    ContactDetailScreen *found = nullptr;
    for (ContactDetailScreen *screen : window.findChildren<ContactDetailScreen *>())
        if (screen->isVisible())
            found = screen;
    return found;
}

// The detail once the contact is shown and the chosen tab has read its rows.
void ready(QWidget &window, int tab)
{
    settleUntil([&] {
        ContactDetailScreen *detail = detailOf(window);
        return detail && detail->view() == ContactDetailScreen::View::shown;
    });
    // Fetched again because the wait may have ended by running out of time, and the pointer inside
    // the condition is gone.
    ContactDetailScreen *detail = detailOf(window);
    if (!detail)
        return;
    // The number serves both as the index in the tab bar and as a Tab value in the next line, so
    // the two orders have to agree.
    detail->tabBar()->setCurrentIndex(tab);
    // A page of another type makes the cast give null, and the wait for documents is skipped.
    if (auto *documents = qobject_cast<ContactDocumentsTab *>(detail->tabPage(ContactDetailScreen::Tab(tab))))
        settleUntil([&] { return documents->view() != ContactDocumentsTab::View::loading; });
    // The balance and the statement come from their own reading; give them their turn.
    QElapsedTimer timer;
    // Nothing here tells when those readings are done, so this waits the full 400 ms each time.
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Filled by position in the scenes below, so the order of the fields matters: a new one belongs at
// the end, with a default. The texts are bare pointers and are meant for string literals, which
// outlive the stored scenes.
struct DetailScene
{
    const char *name;
    const char *contact;
    int tab = ContactDetailScreen::statementTab;
    bool offline = false;
    // Null leaves the lists unfiltered; otherwise the id of the one product they are narrowed to.
    const char *chosenProduct = nullptr;
    bool picker = false;
};

// Both functions run after this one has returned, so each captures its own copy of the description
// instead of a reference.
Scene detailScene(DetailScene s)
{
    return {QString::fromLatin1(s.name),
            [s](SceneContext &context) {
                if (s.offline) {
                    auto links = std::make_unique<NoLinks>();
                    // The pointer is taken before the move, which empties the unique_ptr. It stays
                    // usable only as long as the source handed over stays alive.
                    NoLinks *source = links.get();
                    context.scope.setConnectivitySource(std::move(links));
                    // Called for its effect, with the result ignored: the monitor has to exist,
                    // and to come after the new source, before the report below is made.
                    context.scope.connectivityMonitor();
                    source->onReport({LinkKind::none});
                }
                seedPeople(context.scope, context.language);
                // Set before the shell is built, so the tab opens already narrowed. For cdp-oil
                // the supplier's rows are the order PO-2026-0047 and the invoice PINV-000325.
                if (s.chosenProduct)
                    context.scope.service<ContactItemFilterState>().setProductIds(
                        QString::fromLatin1(s.contact), {QString::fromLatin1(s.chosenProduct)});
                return shellAt(context, u"/contacts/detail/"_qs + QString::fromLatin1(s.contact));
            },
            [s](QWidget &window) {
                // Selects the tab and waits, even when the picker is wanted, because the filter
                // bar sits on that tab's page.
                ready(window, s.tab);
                if (!s.picker)
                    return;
                ContactDetailScreen *detail = detailOf(window);
                // Null both when no detail is showing and when the tab has no documents, as on a
                // tab of another type; the picture is then taken without the picker.
                auto *documents = detail ? qobject_cast<ContactDocumentsTab *>(
                                               detail->tabPage(ContactDetailScreen::Tab(s.tab)))
                                         : nullptr;
                if (!documents)
                    return;
                documents->filterBar()->pickProduct();
                // The sheet is searched for from the window on each pass, as it may not exist yet
                // in the first ones.
                settleUntil([&] {
                    auto *sheet = window.findChild<ContactProductPickerSheet *>();
                    return sheet && sheet->isSettled();
                });
                // A further fixed 400 ms of events after the sheet reports itself settled, for
                // whatever is still being drawn.
                QElapsedTimer timer;
                timer.start();
                while (timer.elapsed() < 400)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            }};
}

} // namespace

// A contact's detail: a customer, a supplier and an employee on the statement tab, the customer
// offline, the customer's orders, the supplier's purchases (all of them, and narrowed to one
// product) and the product picker.
void registerContactDetailScenes(SceneRegistry &registry)
{
    // Only name and contact are given, so the defaults apply: statement tab, online, no filter and
    // no picker.
    registry.add(detailScene({"contact-detail-customer", "cd-1201"}));
    registry.add(detailScene({"contact-detail-supplier", "cd-3307"}));
    registry.add(detailScene({"contact-detail-employee", "cd-4410"}));
    // The tab is spelled out, though it is the default, because the offline flag comes after it.
    registry.add(detailScene({"contact-detail-offline", "cd-1201", ContactDetailScreen::statementTab, true}));
    registry.add(detailScene({"contact-detail-orders", "cd-1201", ContactDetailScreen::ordersTab}));
    registry.add(detailScene({"contact-detail-purchases", "cd-3307", ContactDetailScreen::purchasesTab}));
    registry.add(detailScene(
        {"contact-detail-purchases-filtered", "cd-3307", ContactDetailScreen::purchasesTab, false, "cdp-oil"}));
    // The null stands for no chosen product and is needed to reach the picker flag behind it. The
    // tab has to be one with documents, or there is no filter bar to open the picker from.
    registry.add(detailScene(
        {"contact-detail-product-picker", "cd-3307", ContactDetailScreen::ordersTab, false, nullptr, true}));
}
