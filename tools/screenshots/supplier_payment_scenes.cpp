/*
 * Builds a small purchasing history in the database and shows the supplier payment and supplier
 * dues screens over it. seedSupplierPayments writes suppliers, invoices and payments;
 * seedSupplierDues adds the ledger and the payable vouchers on top. A scene's build step seeds
 * first and then opens the shell, and its prepare step waits for the screen before it filters it
 * or opens a sheet. Prepare is handed only the window, so scenes that need the scope there leave a
 * pointer to it, in a window property or in a slot both steps share.
 */
#include "purchase_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "core/router/router.h"
#include "features/supplier_payments/data/supplier_payments_filter_state.h"
#include "features/supplier_payments/providers/supplier_payment_list_model.h"
#include "features/supplier_payments/ui/payment_voucher_picker_sheet.h"
#include "features/supplier_payments/ui/pending_payment_sheet.h"
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"
#include "features/supplier_payments/ui/screens/supplier_due_detail_screen.h"
#include "features/supplier_payments/ui/screens/supplier_dues_screen.h"
#include "features/supplier_payments/ui/screens/supplier_payment_list_screen.h"
#include "features/supplier_payments/ui/screens/supplier_payment_screen.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_page.h"
#include "features/supplier_payments/ui/widgets/supplier_payments_filter_page.h"
#include "features/vouchers/ui/widgets/amount_input_field.h"
#include "features/vouchers/ui/widgets/voucher_form_parts.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

// Keeps the event loop turning, because the screens load through it, until the condition holds or
// three seconds are over. A timeout passes silently, so callers that go on to use a widget check
// it for null. Pauses of a fixed length are made by handing in a condition on a second timer.
void settlePayments(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Counts back from today, so the pictures show the same gaps on whatever day they are made. The
// time is a quarter past the hour given, in local time: paidDaysBefore(2, 12) is 12:15 the day
// before yesterday. The hour has to stay within 0 to 23 for QTime to be valid.
DateTime paidDaysBefore(int days, int hour)
{
    const QDate day = QDate::currentDate().addDays(-days);
    return DateTime::fromMSecs(QDateTime(day, QTime(hour, 15)).toMSecsSinceEpoch());
}

// The shop's payments to its suppliers over the last weeks: cash at the counter, bank transfers
// and a cheque, most against an invoice, one paid ahead, two not sent yet.
void seedSupplierPayments(SceneContext &context)
{
    const bool arabic = context.language == QStringLiteral("ar");
    auto seeding = context.scope.appDatabase().run([arabic](SqlConnection &c) {
        // One transaction covers all three tables, so payments never stand without the suppliers
        // and invoices they name. The order inside follows those links: suppliers, then invoices,
        // then payments.
        c.transaction([&] {
            struct Supplier
            {
                const char *id;
                const char *en;
                const char *ar;
            };
            const Supplier suppliers[] = {
                {"sup-gulf-fragrance", "Gulf Fragrance Trading", "الخليج لتجارة العطور"},
                {"sup-riyadh-dairy", "Riyadh Dairy Co.", "شركة ألبان الرياض"},
                {"sup-nakheel-dates", "Nakheel Dates Factory", "مصنع تمور النخيل"},
                {"sup-bright-home", "Bright Home Supplies", "مؤسسة البيت المشرق"},
            };
            int serverId = 410;
            // OR IGNORE keeps a supplier that is already there under the same key, so this seed
            // can follow another that wrote it. The ids are fixed because the invoices, payments
            // and vouchers below refer to them.
            for (const Supplier &s : suppliers)
                c.execute(
                    QStringLiteral("INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) "
                                   "VALUES (?, ?, ?, 1, 1)"),
                    {QString::fromLatin1(s.id), QString::number(serverId++), QString::fromUtf8(arabic ? s.ar : s.en)});
            struct Invoice
            {
                const char *id;
                const char *number;
                const char *supplier;
                double total;
                double paid;
                int daysAgo;
            };
            // The last amount is what has been paid, written as it stands and not summed from the
            // payments, so the two tables must be changed together. They agree now: PI-2047 has
            // 2500 + 1500 = 4000 of 6900, which leaves 2900, PI-2052 has 900 of 2415, which leaves
            // 1515, and PI-2041 is settled with 1840.
            const Invoice invoices[] = {
                {"pi-2041", "PI-2041", "sup-riyadh-dairy", 1840, 1840, 12},
                {"pi-2047", "PI-2047", "sup-gulf-fragrance", 6900, 4000, 9},
                {"pi-2052", "PI-2052", "sup-nakheel-dates", 2415, 900, 4},
            };
            int n = 0;
            for (const Invoice &i : invoices) {
                PurchaseSeed seed;
                seed.id = QString::fromLatin1(i.id);
                seed.number = QString::fromLatin1(i.number);
                seed.supplierId = QString::fromLatin1(i.supplier);
                // 1840 of 1840 is paid; anything less, such as 900 of 2415, is partial_paid. A row
                // added with 0 paid would also come out as partial_paid.
                seed.status = i.paid >= i.total ? QStringLiteral("paid") : QStringLiteral("partial_paid");
                seed.invoiceDate = paidDaysBefore(i.daysAgo, 9);
                seed.subtotal = i.total;
                seed.total = i.total;
                seed.paidAmount = i.paid;
                seed.serverId = QString::number(7300 + n++);
                seed.write(c);
            }
            // A payment as the list shows it. A null number and synced false go together in the
            // rows below, since those payments have not been sent. A null invoice ties the payment
            // to none, and a cheque number is given just where the method is check.
            struct Payment
            {
                const char *number;
                const char *supplier;
                const char *invoice;
                double amount;
                const char *method;
                const char *cheque;
                int daysAgo;
                bool synced;
                const char *notesEn;
                const char *notesAr;
            };
            const Payment payments[] = {
                {nullptr, "sup-nakheel-dates", "pi-2052", 900, "cash", nullptr, 0, false, "Paid to the driver",
                 "دُفعت للسائق"},
                {"PAY-0118", "sup-gulf-fragrance", "pi-2047", 2500, "check", "004512", 2, true, nullptr, nullptr},
                {"PAY-0117", "sup-bright-home", nullptr, 750, "bank", nullptr, 3, true, "Advance on the cleaning order",
                 "دفعة مقدّمة على طلبية المنظفات"},
                {"PAY-0116", "sup-gulf-fragrance", "pi-2047", 1500, "bank", nullptr, 6, true, nullptr, nullptr},
                {"PAY-0115", "sup-riyadh-dairy", "pi-2041", 1840, "cash", nullptr, 10, true, nullptr, nullptr},
                {nullptr, "sup-riyadh-dairy", nullptr, 320, "cash", nullptr, 1, false, nullptr, nullptr},
                {"PAY-0112", "sup-nakheel-dates", nullptr, 1200, "check", "004498", 19, true, nullptr, nullptr},
            };
            int p = 0;
            for (const Payment &pay : payments) {
                // The row's position, padded to twelve digits, ends the id: 0 gives
                // 5a9e0000-0000-4000-8000-000000000000, and 6 gives the same with 000000000006 at
                // its end.
                const QString id = QStringLiteral("5a9e0000-0000-4000-8000-%1").arg(p, 12, 10, QLatin1Char('0'));
                // Turns a null pointer into an empty SqlValue, so a missing number, invoice,
                // cheque or note is passed as no value and not as an empty text.
                auto text = [](const char *value) { return value ? SqlValue(QString::fromUtf8(value)) : SqlValue(); };
                // Server and voucher ids are present only for sent payments: position 1 gets 881
                // and 9901, position 0 gets neither. The hour is 11 plus the position, so the
                // seven rows run from 11:15 to 17:15 and no two share a time of day. More than
                // thirteen rows would leave the range of QTime.
                c.execute(QStringLiteral("INSERT INTO supplier_payments (id, server_id, payment_number, supplier_id, "
                                         "purchase_invoice_id, payment_account_id, amount, payment_method, "
                                         "check_number, payment_date, notes, voucher_id, synced) "
                                         "VALUES (?, ?, ?, ?, ?, 'acc-cash', ?, ?, ?, ?, ?, ?, ?)"),
                          {id, pay.synced ? SqlValue(QString::number(880 + p)) : SqlValue(), text(pay.number),
                           QString::fromLatin1(pay.supplier), text(pay.invoice), pay.amount,
                           QString::fromLatin1(pay.method), text(pay.cheque),
                           paidDaysBefore(pay.daysAgo, 11 + p).toUnixSeconds(),
                           text(arabic ? pay.notesAr : pay.notesEn),
                           pay.synced ? SqlValue(QString::number(9900 + p)) : SqlValue(), qint64(pay.synced)});
                ++p;
            }
        });
        // execute takes plain SQL, so the tables written to are named here by hand; a new
        // statement on another table needs its name in this list. The call comes after the
        // transaction, when the rows are in place.
        c.markTablesChanged(
            {QStringLiteral("contacts"), QStringLiteral("purchase_invoices"), QStringLiteral("supplier_payments")});
    });
    QCoro::waitFor(seeding);
}

// What the pictures narrow the list to: bank and cheque payments against an invoice.
SupplierPaymentsFilterState shownPaymentFilter()
{
    // Of the seeded payments PAY-0118 and PAY-0116 fit. PAY-0117 and PAY-0112 go by bank and
    // cheque too but have no invoice, and the rest are cash. One of the presets is stored from
    // this same state, so the filter a picture applies equals that preset.
    return SupplierPaymentsFilterState::empty().copyWith(
        {.paymentMethods = QStringList{u"bank"_qs, u"check"_qs}, .linkFlag = TernaryFlag::yes});
}

// Stores two named filters for the payment list, each waited for before the next: that fixes the
// order they are created in, and the local repository outlives the work done through it.
void seedPaymentPresets(SceneContext &context)
{
    SavedFiltersRepository presets(context.scope.appDatabase());
    const bool arabic = context.language == QStringLiteral("ar");
    auto first = presets.create(QStringLiteral("supplier_payments"),
                                arabic ? QStringLiteral("تحويلات وشيكات") : QStringLiteral("Transfers and cheques"),
                                shownPaymentFilter().toJson(), std::nullopt, std::nullopt, 1);
    QCoro::waitFor(first);
    auto second = presets.create(QStringLiteral("supplier_payments"),
                                 arabic ? QStringLiteral("غير مُرسلة") : QStringLiteral("Not sent"),
                                 SupplierPaymentsFilterState::empty().copyWith({.syncFlag = TernaryFlag::no}).toJson(),
                                 std::nullopt, std::nullopt, 1);
    QCoro::waitFor(second);
}

// Brings the payment list to a state fit for a picture: finds the screen, applies the filter if
// asked, then waits for the rows. The filter has to come before that last wait, as it changes
// which rows are loaded.
void paymentListReady(QWidget &window, bool withFilter)
{
    settlePayments([&] { return window.findChild<SupplierPaymentListScreen *>() != nullptr; });
    auto *screen = window.findChild<SupplierPaymentListScreen *>();
    if (!screen)
        return;
    if (withFilter)
        screen->applyFilter(shownPaymentFilter());
    settlePayments([&] {
        if (screen->view() == SupplierPaymentListScreen::View::loading)
            return false;
        SupplierPaymentListModel *model = screen->model();
        // A row can be counted before its payment has been read, and paymentAt gives null for it
        // until then, so leaving the loading view is not enough. The first ten rows at most are
        // checked; an empty list passes at once.
        for (int row = 0; row < std::min(model->rowCount(), 10); ++row)
            if (!model->paymentAt(row))
                return false;
        return true;
    });
}

// The layout is stored under the list's key before the shell is built, so the screen opens in it
// and need not be switched. Scenes made here set it even for the plain list.
Scene paymentListScene(const char *name, ListViewMode mode, bool withFilter)
{
    return {QString::fromLatin1(name),
            [mode](SceneContext &context) {
                seedSupplierPayments(context);
                seedPaymentPresets(context);
                context.scope.service<ListViewModeStore>().setMode(QStringLiteral("supplier_payments"), mode);
                return shellAt(context, QStringLiteral("/supplier-payments"));
            },
            [withFilter](QWidget &window) { paymentListReady(window, withFilter); }};
}

// The sheet over the list, with most sections set and three of them open.
Scene paymentFilterScene()
{
    return {QStringLiteral("supplier-payment-filter"),
            [](SceneContext &context) {
                seedSupplierPayments(context);
                QWidget *shell = shellAt(context, QStringLiteral("/supplier-payments"));
                // Prepare gets no context, so the scope's address travels with the window as an
                // untyped pointer. The window does not own it: the scope must still be alive when
                // prepare runs.
                shell->setProperty("scope", QVariant::fromValue(static_cast<void *>(&context.scope)));
                return shell;
            },
            [](QWidget &window) {
                paymentListReady(window, false);
                auto *screen = window.findChild<SupplierPaymentListScreen *>();
                if (!screen)
                    return;
                const QDate today = QDate::currentDate();
                // These are the values the sheet opens with; they are not applied to the list
                // behind it. Going 29 days back from today spans 30 days with both ends counted.
                const SupplierPaymentsFilterState busy = SupplierPaymentsFilterState::empty().copyWith(
                    {.dateRange = DateRange::forDays(today.addDays(-29), today),
                     .supplierIds = QStringList{u"sup-gulf-fragrance"_qs},
                     .paymentMethods = QStringList{u"bank"_qs, u"check"_qs},
                     .amountRange = AmountRange(1000, 5000),
                     .sort = AmountSort::desc});
                AppScope &scope = *static_cast<AppScope *>(window.property("scope").value<void *>());
                SupplierPaymentsFilterPage *page = SupplierPaymentsFilterPage::open(screen, scope, busy);
                for (const SupplierPaymentsFilterPage::Section section :
                     {SupplierPaymentsFilterPage::Section::supplier, SupplierPaymentsFilterPage::Section::method,
                      SupplierPaymentsFilterPage::Section::amount})
                    page->toggle(section);
                QElapsedTimer timer;
                timer.start();
                // With a second timer as the condition this is a plain pause of a little over 600
                // ms, for the opened sections to settle. It must stay below the 3000 ms at which
                // settlePayments stops.
                settlePayments([&] { return timer.elapsed() > 600; });
            }};
}

// What the shop owes its suppliers on the payable account: purchases credited, payments debited;
// one supplier paid ahead, one settled to the riyal.
void seedSupplierDues(SceneContext &context)
{
    seedLedger(context.scope);
    seedSupplierPayments(context);
    const bool arabic = context.language == QStringLiteral("ar");
    auto seeding = context.scope.appDatabase().run([arabic](SqlConnection &c) {
        c.transaction([&] {
            c.execute(QStringLiteral("INSERT OR IGNORE INTO contacts (id, server_id, name, is_supplier, synced) "
                                     "VALUES ('sup-oasis-water', '415', ?, 1, 1)"),
                      {arabic ? QStringLiteral("مياه الواحة") : QStringLiteral("Oasis Water")});
            // One voucher with a single line on the payable account. Credit raises what the shop
            // owes and debit lowers it, so just one of the two is above zero in each row.
            struct Line
            {
                const char *supplier;
                const char *type;
                double debit;
                double credit;
                int daysAgo;
            };
            // Credit less debit per supplier: Gulf 6900 - 4000 = 2900, Riyadh 1840 - 1840 = 0,
            // Nakheel 2415 + 1380 - 900 = 2895, Bright Home -750, which is paid ahead, and Oasis
            // 460.5. These rows are written apart from the invoices and payments above, so an
            // amount that appears in both has to be changed in both.
            const Line lines[] = {
                {"sup-gulf-fragrance", "PURCHASE_PV", 0, 6900, 9}, {"sup-gulf-fragrance", "PV", 4000, 0, 2},
                {"sup-riyadh-dairy", "PURCHASE_PV", 0, 1840, 12},  {"sup-riyadh-dairy", "PV", 1840, 0, 10},
                {"sup-nakheel-dates", "PURCHASE_PV", 0, 2415, 4},  {"sup-nakheel-dates", "PV", 900, 0, 0},
                {"sup-nakheel-dates", "PURCHASE_PV", 0, 1380, 25}, {"sup-bright-home", "PV", 750, 0, 3},
                {"sup-oasis-water", "PURCHASE_PV", 0, 460.5, 6},
            };
            int n = 0;
            for (const Line &line : lines) {
                // One counter gives both keys: the first row becomes v-due-0 with number
                // PURCHASE_PV-3100, the second v-due-1 with PV-3101.
                const QString id = QStringLiteral("v-due-%1").arg(n);
                c.execute(QStringLiteral("INSERT INTO vouchers (id, voucher_number, type, status, contact_id, "
                                         "voucher_date, synced) VALUES (?, ?, ?, 'approved', ?, ?, 1)"),
                          {id, QStringLiteral("%1-%2").arg(QString::fromLatin1(line.type)).arg(3100 + n),
                           QString::fromLatin1(line.type), QString::fromLatin1(line.supplier),
                           paidDaysBefore(line.daysAgo, 10).toUnixSeconds()});
                c.execute(QStringLiteral("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, "
                                         "credit) VALUES (?, ?, 'acc-2100', 'Accounts payable', ?, ?)"),
                          {id + QStringLiteral("-l"), id, line.debit, line.credit});
                ++n;
            }
        });
        c.markTablesChanged({QStringLiteral("contacts"), QStringLiteral("vouchers"), QStringLiteral("voucher_items")});
    });
    QCoro::waitFor(seeding);
}

// Prepare waits for the rows view itself and not just for the end of loading, so a page that ends
// in another view uses up the whole wait. A filter is applied only after that first wait.
Scene duesScene(const char *name, ListViewMode mode, bool withFilter)
{
    return {QString::fromLatin1(name),
            [mode](SceneContext &context) {
                seedSupplierDues(context);
                context.scope.service<ListViewModeStore>().setMode(QStringLiteral("supplier_dues"), mode);
                return shellAt(context, QStringLiteral("/supplier-dues"));
            },
            [withFilter](QWidget &window) {
                settlePayments([&] { return window.findChild<SupplierDuesScreen *>() != nullptr; });
                auto *screen = window.findChild<SupplierDuesScreen *>();
                if (!screen)
                    return;
                settlePayments([&] { return screen->view() == SupplierDuesScreen::View::rows; });
                if (withFilter)
                    screen->applyFilter(SupplierDuesFilterState::empty().copyWith(
                        {.balanceStatus = BalanceStatus::owes, .sort = AmountSort::desc}));
                QCoreApplication::processEvents();
            }};
}

// The dues page behind the sheet stays unfiltered; the filter given only fills the sheet, with a
// range from 500 upward and no upper end. The scope travels in the window property, as for the
// payment filter.
Scene duesFilterScene()
{
    return {QStringLiteral("supplier-dues-filter"),
            [](SceneContext &context) {
                seedSupplierDues(context);
                QWidget *shell = shellAt(context, QStringLiteral("/supplier-dues"));
                shell->setProperty("scope", QVariant::fromValue(static_cast<void *>(&context.scope)));
                return shell;
            },
            [](QWidget &window) {
                settlePayments([&] { return window.findChild<SupplierDuesScreen *>() != nullptr; });
                auto *screen = window.findChild<SupplierDuesScreen *>();
                if (!screen)
                    return;
                settlePayments([&] { return screen->view() == SupplierDuesScreen::View::rows; });
                AppScope &scope = *static_cast<AppScope *>(window.property("scope").value<void *>());
                SupplierDuesFilterPage *page = SupplierDuesFilterPage::open(
                    screen, scope,
                    SupplierDuesFilterState::empty().copyWith(
                        {.balanceStatus = BalanceStatus::owes, .outstandingRange = AmountRange(500, std::nullopt)}),
                    5);
                for (const SupplierDuesFilterPage::Section section :
                     {SupplierDuesFilterPage::Section::balance, SupplierDuesFilterPage::Section::outstanding})
                    page->toggle(section);
                QElapsedTimer timer;
                timer.start();
                settlePayments([&] { return timer.elapsed() > 600; });
            }};
}

// Gulf Fragrance's account: its invoice, the two payments against it, newest first.
Scene dueDetailScene()
{
    return {QStringLiteral("supplier-due-detail"),
            [](SceneContext &context) {
                seedSupplierDues(context);
                const bool arabic = context.language == QStringLiteral("ar");
                auto seeding = context.scope.appDatabase().run([](SqlConnection &c) {
                    // A voucher that debits 150 five days ago. In date order Gulf's balance runs
                    // 6900 after the purchase, 6750 after this and 2750 after the payment of 4000.
                    // Its id ends in jv and not in a number, so it cannot meet those
                    // seedSupplierDues writes.
                    c.execute(
                        QStringLiteral(
                            "INSERT INTO vouchers (id, voucher_number, type, status, contact_id, voucher_date, synced) "
                            "VALUES ('v-due-jv', 'JV-0412', 'JV', 'approved', 'sup-gulf-fragrance', ?, 1)"),
                        {paidDaysBefore(5, 12).toUnixSeconds()});
                    c.execute(QStringLiteral("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, "
                                             "debit, credit) VALUES ('v-due-jv-l', 'v-due-jv', 'acc-2100', "
                                             "'Accounts payable', 150, 0)"));
                    c.markTablesChanged({QStringLiteral("vouchers"), QStringLiteral("voucher_items")});
                });
                QCoro::waitFor(seeding);
                QWidget *shell = shellAt(context, QStringLiteral("/supplier-dues"));
                // The detail page is pushed over the dues page by route name, where shellAt goes
                // to a path. The supplier's name is passed along as an extra value, in the same
                // words the seed gave the contact.
                if (Router *router = Router::of(shell->findChild<SupplierDuesScreen *>()))
                    (void)router->pushNamed(QStringLiteral("supplier-due-detail"),
                                            {{QStringLiteral("id"), u"sup-gulf-fragrance"_qs}}, {},
                                            QVariant(arabic ? QStringLiteral("الخليج لتجارة العطور")
                                                            : QStringLiteral("Gulf Fragrance Trading")));
                return shell;
            },
            [](QWidget &window) {
                settlePayments([&] {
                    auto *screen = window.findChild<SupplierDueDetailScreen *>();
                    return screen && screen->view() == SupplierDueDetailScreen::View::rows &&
                           screen->balanceHeader()->isVisible();
                });
            }};
}

// A payment to Gulf Fragrance being entered over the payment list: what is owed, the amount, the
// main cash chosen, a narration.
Scene paymentFormScene()
{
    return {QStringLiteral("supplier-payment-form"),
            [](SceneContext &context) {
                seedSupplierDues(context);
                QWidget *shell = shellAt(context, QStringLiteral("/supplier-payments"));
                if (Router *router = Router::of(shell->findChild<SupplierPaymentListScreen *>()))
                    router->push(QStringLiteral("/supplier-payment"));
                return shell;
            },
            [](QWidget &window) {
                settlePayments([&] { return window.findChild<SupplierPaymentScreen *>() != nullptr; });
                auto *screen = window.findChild<SupplierPaymentScreen *>();
                if (!screen)
                    return;
                // Without a context the language is read from the screen: a right-to-left layout
                // stands for Arabic.
                const bool arabic = screen->layoutDirection() == Qt::RightToLeft;
                // The form picks its payment account by itself, so that is waited for before the
                // other fields are filled.
                settlePayments([&] { return screen->paymentAccount().has_value(); });
                screen->setSupplier(u"sup-gulf-fragrance"_qs, arabic ? QStringLiteral("الخليج لتجارة العطور")
                                                                     : QStringLiteral("Gulf Fragrance Trading"));
                screen->amountField()->controller()->setText(u"1500"_qs);
                screen->narrationField()->controller()->setText(
                    arabic ? QStringLiteral("دفعة من حساب فاتورة ديسمبر")
                           : QStringLiteral("On account of the December invoice"));
                // The balance depends on the supplier just set and may appear later than the typed
                // fields, so it is waited for last.
                settlePayments([&] { return screen->balanceAmount()->isVisible(); });
            }};
}

// Gulf Fragrance's account with a sheet opened over it by `open` once its ledger shows.
Scene overDueDetailScene(const char *name, std::function<void(SupplierDueDetailScreen &, AppScope &)> open)
{
    const Scene detail = dueDetailScene();
    // The slot is shared because build and prepare are separate function objects: one writes the
    // scope's address and the other reads it. It stays null until build has run, and prepare then
    // opens nothing. The scope itself is not owned by it.
    auto scope = std::make_shared<AppScope *>(nullptr);
    return {QString::fromLatin1(name),
            [detail, scope](SceneContext &context) {
                *scope = &context.scope;
                return detail.build(context);
            },
            [detail, open, scope](QWidget &window) {
                detail.prepare(window);
                auto *screen = window.findChild<SupplierDueDetailScreen *>();
                if (!screen || !*scope)
                    return;
                open(*screen, **scope);
                QElapsedTimer timer;
                timer.start();
                // One pause of a little over 800 ms here serves each sheet that open brings up, so
                // the callers need none at their end.
                settlePayments([&] { return timer.elapsed() > 800; });
            }};
}

// A payment ahead of any invoice by cheque: the prepayment banner and the cheque's number.
Scene recordPaymentScene()
{
    return overDueDetailScene("record-supplier-payment", [](SupplierDueDetailScreen &screen, AppScope &scope) {
        (void)showRecordSupplierPaymentSheet(scope, &screen, u"sup-gulf-fragrance"_qs);
        settlePayments([&] { return screen.window()->findChild<RecordSupplierPaymentSheet *>() != nullptr; });
        if (auto *sheet = screen.window()->findChild<RecordSupplierPaymentSheet *>()) {
            sheet->setMethod(u"check"_qs);
            sheet->amountField()->controller()->setText(u"1250"_qs);
            sheet->chequeField()->controller()->setText(u"004530"_qs);
        }
    });
}

// The open invoices a payment voucher can settle, with what is left on each.
Scene voucherPickerScene()
{
    // Needs no wait of its own, as overDueDetailScene pauses after it. The seed above gives this
    // supplier one invoice, PI-2047, with 6900 - 4000 = 2900 left.
    return overDueDetailScene("payment-voucher-picker", [](SupplierDueDetailScreen &screen, AppScope &scope) {
        (void)showPaymentVoucherPickerSheet(scope, &screen, u"sup-gulf-fragrance"_qs, std::nullopt);
    });
}

// The unsent cash payment to Nakheel Dates after three failed tries, the server's last answer shown.
Scene pendingPaymentScene()
{
    // Takes both steps and the name from the plain payment list scene, so this one differs only in
    // the queue entry and the sheet added at the end.
    const Scene list = paymentListScene("supplier-payment-pending", ListViewMode::list, false);
    auto held = std::make_shared<AppScope *>(nullptr);
    return {list.name,
            [list, held](SceneContext &context) {
                *held = &context.scope;
                return list.build(context);
            },
            [list, held](QWidget &window) {
                if (list.prepare)
                    list.prepare(window);
                auto *screen = window.findChild<SupplierPaymentListScreen *>();
                if (!screen || !*held)
                    return;
                AppScope &scope = **held;
                // The failed try is written after the list has loaded, and the same call reads the
                // payment back, so the sheet gets the stored row.
                auto reading = scope.appDatabase().run([](SqlConnection &c) {
                    // This is the id of position 0 in seedSupplierPayments; a row put before that
                    // one would move the sheet to another payment.
                    const QString id = QStringLiteral("5a9e0000-0000-4000-8000-000000000000");
                    c.execute(
                        QStringLiteral("INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                                       "endpoint, method, status, retry_count, priority, error_message, "
                                       "idempotency_key) VALUES ('supplier_payment', ?, 'create', '{}', "
                                       "'/purchase/payment/store', 'POST', 'failed', 3, 0, ?, ?)"),
                        {id, QStringLiteral("Server error 503: the service is unavailable, try again later"), id});
                    return c.select<SupplierPaymentsTable>(QStringLiteral("id = ?"), {id});
                });
                const std::vector<SupplierPayment> rows = QCoro::waitFor(reading);
                if (rows.empty())
                    return;
                (void)showPendingPaymentSheet(scope, screen, rows.front());
                QElapsedTimer timer;
                timer.start();
                settlePayments([&] { return timer.elapsed() > 800; });
            }};
}

} // namespace

// The supplier payment list in its layouts, unfiltered and with a filter's chips and presets,
// and its filter sheet; the supplier dues, unfiltered, filtered and in two columns, and their sheet.
void registerSupplierPaymentScenes(SceneRegistry &registry)
{
    registry.add(paymentListScene("supplier-payment-list", ListViewMode::list, false));
    registry.add(paymentListScene("supplier-payment-list-chips", ListViewMode::list, true));
    registry.add(paymentListScene("supplier-payment-list-grid2", ListViewMode::grid2, false));
    registry.add(paymentListScene("supplier-payment-list-compact", ListViewMode::compact, false));
    registry.add(paymentFilterScene());
    registry.add(duesScene("supplier-dues", ListViewMode::list, false));
    registry.add(duesScene("supplier-dues-filtered", ListViewMode::list, true));
    registry.add(duesScene("supplier-dues-grid2", ListViewMode::grid2, false));
    registry.add(duesFilterScene());
    registry.add(dueDetailScene());
    registry.add(paymentFormScene());
    registry.add(recordPaymentScene());
    registry.add(voucherPickerScene());
    registry.add(pendingPaymentScene());
}
