/*
 * Registers three scenes of a contact's statement: the tab, the tab with a filter, and the filter
 * sheet over it. statementTab prepares the scope first, with connectivity cut off, vouchers
 * written to the database and a saved filter stored, and builds the tab last so that it starts
 * from that state. The second step of a scene lets events run for a while, and openSheet also
 * opens the filter page. One contact id ties the seeded rows, the filter and the tab together.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/date_time.h"
#include "core/utils/connectivity_source.h"
#include "features/contacts/data/contact_statement_filter_state.h"
#include "features/contacts/providers/contact_statement_filters.h"
#include "features/contacts/ui/widgets/contact_statement_filter_page.h"
#include "features/contacts/ui/widgets/contact_statement_list.h"
#include "features/contacts/ui/widgets/contact_statement_tab.h"
#include "shared/filters/saved_filter_icon.h"
#include "shared/filters/saved_filters_repository.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QVBoxLayout>

namespace {

const QString contactId = QStringLiteral("c-statement");

// Runs for a fixed half second instead of waiting for a condition, so timers and queries that
// finish within that time are shown. Work that takes longer is not waited for.
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// No network link: the statement and its balance are the device's own, and nothing is asked of
// a server the scene does not have.
class NoLinks final : public ConnectivitySource
{
public:
    QCoro::Task<ConnectivityReport> check() override
    {
        ConnectivityReport none{LinkKind::none};
        co_return none;
    }
};

// A customer's month: sales on credit, receipts against them, a return, a journal correction
// and a purchase booked against a supplier's invoice number, with the descriptions the
// accounting code writes (the statement shows them in Arabic).
void seedStatement(AppScope &scope, const QString &language)
{
    auto seeded = scope.appDatabase().transaction([language](SqlConnection &c) {
        ContactsCompanion person = ContactsCompanion::insert(
            contactId, language == u"ar" ? QStringLiteral("مؤسسة النور للتجارة") : QStringLiteral("Al Noor Trading"));
        person.isCustomer = true;
        person.synced = true;
        c.insert(person);
        // Dates count from 28 days ago, so the statement stays recent whenever the scene is made.
        const qint64 start = DateTime::now().toUnixSeconds() - qint64(28) * 86400;
        struct Row
        {
            const char *type;
            const char *number;
            const char *description;
            double debit;
            double credit;
        };
        const Row rows[] = {
            {"POS_RV", "POS-2026-00412", "API POS sale (credit sale)", 1250, 0},
            {"RV", "RV-00087", "Customer payment for invoice #INV-412", 0, 600},
            {"POS_RV", "POS-2026-00431", "Credit sale", 845.5, 0},
            {"SALES_RETURN", "SR-2026-00012", "Sales return for order #431", 0, 120},
            {"JV", "JV-00019", "Adjustment for opening balance", 75, 0},
            {"RV", "RV-00093", "Partial payment via bank transfer", 0, 900},
            {"PURCHASE_PV", "PV-00031", "Supplier payment for invoice #PI-0042", 0, 310.25},
            {"CV", "CV-00004", "", 40, 0},
        };
        int n = 0;
        for (const Row &row : rows) {
            // The counter goes up here, before the date below uses it, so the first voucher is
            // v-1. Dates then step by three days plus ten hours: v-1 lies about 24.6 days back and
            // v-8 about 3.6, so none is in the future.
            const QString id = QStringLiteral("v-%1").arg(++n);
            c.execute(QStringLiteral("INSERT INTO vouchers (id, voucher_number, type, status, contact_id, "
                                     "description, voucher_date) VALUES (?, ?, ?, 'approved', ?, ?, ?)"),
                      {id, QString::fromLatin1(row.number), QString::fromLatin1(row.type), contactId,
                       QString::fromLatin1(row.description), start + qint64(n) * 3 * 86400 + 36000});
            // One line per voucher, on the receivable account, and its id is the voucher's with
            // -ar added. The eight lines come to 2210.5 in debits and 1930.25 in credits, which
            // leaves 280.25 owed.
            c.execute(QStringLiteral("INSERT INTO voucher_items (id, voucher_id, account_id, account_name, debit, "
                                     "credit, description) VALUES (?, ?, 'acc-ar', 'AR', ?, ?, "
                                     "'Accounts receivable')"),
                      {id + u"-ar"_qs, id, row.debit, row.credit});
        }
    });
    QCoro::waitFor(seeded);
}

QWidget *statementTab(SceneContext &context, bool withFilter)
{
    // Set before the tab is built, so that the tab finds no link from its first check on.
    context.scope.setConnectivitySource(std::make_unique<NoLinks>());
    seedStatement(context.scope, context.language);
    SavedFiltersRepository presets(context.scope.appDatabase());
    const ContactStatementFilterState receipts =
        ContactStatementFilterState().copyWith({.txnKind = VoucherTxnKind::payment, .sort = AmountSort::desc});
    auto saved = presets.create(ContactStatementTab::screenKey,
                                context.language == u"ar" ? QStringLiteral("الدفعات") : QStringLiteral("Payments"),
                                receipts.toJson(), SavedFilterIcon::presets().value(2), std::nullopt, std::nullopt);
    // The repository is a local object, so the task is finished here, while it still exists.
    QCoro::waitFor(saved);
    if (withFilter) {
        const QDate today = QDate::currentDate();
        // Stored under the contact's id before the tab is created. It keeps the last 30 days,
        // amounts from 100 with no upper limit, and partly paid entries, sorted by amount from the
        // largest.
        context.scope.service<ContactStatementFilters>().setFilter(
            contactId,
            ContactStatementFilterState().copyWith({.dateRange = DateRange::forDays(today.addDays(-30), today),
                                                    .amountRange = AmountRange(100, std::nullopt),
                                                    .paymentStatus = PaymentStatus::partial,
                                                    .sort = AmountSort::desc}));
    }
    // Made without a parent, so it belongs to whoever receives it; the tab is its child and goes
    // with it.
    auto *host = new QWidget;
    host->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(new ContactStatementTab(context.scope, contactId, host));
    return host;
}

void openSheet(QWidget &host)
{
    // The row count passed to the page below is read from the tab's list, so the list gets time to
    // load first.
    settle();
    auto *tab = host.findChild<ContactStatementTab *>();
    const QDate today = QDate::currentDate();
    // The filter is handed straight to the page and isn't stored in the scope, so the tab behind
    // isn't filtered by this call. Without a tab the count falls back to 0.
    ContactStatementFilterPage *page = ContactStatementFilterPage::open(
        &host,
        ContactStatementFilterState().copyWith({.dateRange = DateRange::forDays(today.addDays(-13), today),
                                                .amountRange = AmountRange(50, 1000),
                                                .txnKind = VoucherTxnKind::invoice}),
        tab ? int(tab->list()->model()->rowCount()) : 0);
    // Toggles the sections whose values were set above: date, kind and amount.
    for (const auto section : {ContactStatementFilterPage::Section::date, ContactStatementFilterPage::Section::txnKind,
                               ContactStatementFilterPage::Section::amount})
        page->toggle(section);
    settle();
}

} // namespace

// The filter sheet scene starts from the unfiltered tab, so the count it passes on covers the
// whole seeded statement as far as it has loaded.
void registerContactStatementScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("contact-statement-tab"), [](SceneContext &c) { return statementTab(c, false); },
                  [](QWidget &) { settle(); }});
    registry.add({QStringLiteral("contact-statement-tab-filtered"),
                  [](SceneContext &c) { return statementTab(c, true); }, [](QWidget &) { settle(); }});
    registry.add({QStringLiteral("contact-statement-filter-sheet"),
                  [](SceneContext &c) { return statementTab(c, false); }, openSheet});
}
