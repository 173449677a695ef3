/*
 * Turns the purchase entries of one supplier into the items of a documents tab. Two readings feed
 * it: a watch that refills m_entries, and a one-time reading of the ids of documents holding the
 * chosen products, meant for m_ids. present joins the two through narrowed and hands the finished
 * items to the base, and it is run again when entries, products or language change.
 */
#include "features/contacts/ui/widgets/contact_purchases_tab.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/contacts/ui/widgets/contact_detail_colors.h"
#include "features/contacts/ui/widgets/contact_document_list_model.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"

#include <QEvent>

namespace {
// Takes the widget to ask for the language as an argument, because the constructor needs the title
// before the tab exists and passes the parent, while changeEvent passes the tab.
QString emptyTitle(const QWidget *context)
{
    return ResponsiveContext::localized(context, u"No purchase orders or invoices"_qs,
                                        u"لا توجد أوامر شراء أو فواتير"_qs);
}
} // namespace

// The parameter contactId is moved into the base, so the body must ask this->contactId(); the bare
// name would be the emptied parameter.
ContactPurchasesTab::ContactPurchasesTab(AppScope &scope, QString contactId, QWidget *parent)
    : ContactDocumentsTab(scope, std::move(contactId), emptyTitle(parent), VIcons::cart, parent)
{
    setObjectName(QStringLiteral("contactPurchasesTab"));
    // A failing reading is not shown: the tab keeps its last list, or its spinner.
    m_watch = m_scope.service<ContactDocumentsRepository>().watchPurchases(
        this->contactId(), [this](const std::vector<ContactPurchaseEntry> &entries) {
            m_entries = entries;
            present();
        });
    readIds();
}

ContactPurchasesTab::~ContactPurchasesTab() = default;

QColor ContactPurchasesTab::statusColor(const QString &status)
{
    if (status == u"sent" || status == u"approved")
        return ContactDetailColors::statusSent;
    if (status == u"received" || status == u"paid")
        return ContactDetailColors::statusDone;
    if (status == u"partial_paid")
        return ContactDetailColors::statusPartial;
    if (status == u"cancelled")
        return ContactDetailColors::statusCancelled;
    // A draft ends here, and so does a status the tests above don't know.
    return ContactDetailColors::statusDraft;
}

std::vector<ContactPurchaseEntry> ContactPurchasesTab::narrowed(const std::vector<ContactPurchaseEntry> &entries,
                                                                const std::optional<ContactPurchaseIds> &ids)
{
    // No sets and empty sets differ: without sets all entries stay, with empty ones none do. Each
    // entry is looked up only in the set of its own kind, so if invIds holds "x1" and poIds is
    // empty, the invoice "x1" is kept and an order "x1" is dropped. The order of the entries is
    // preserved.
    if (!ids)
        return entries;
    std::vector<ContactPurchaseEntry> kept;
    for (const ContactPurchaseEntry &entry : entries)
        if ((entry.invoiceLike() ? ids->invIds : ids->poIds).contains(entry.id))
            kept.push_back(entry);
    return kept;
}

void ContactPurchasesTab::productsChanged()
{
    // The old ids belong to the former products and are dropped first, so the list is shown whole,
    // not wrongly narrowed, until the new ids are read.
    m_ids.reset();
    present();
    readIds();
}

QCoro::Task<void> ContactPurchasesTab::readIds()
{
    return readNarrowing(
        m_scope.service<ContactDocumentsRepository>().purchaseIdsWithProducts(contactId(), productIds()), m_ids);
}

void ContactPurchasesTab::present()
{
    // No value means the first reading has not arrived, which is not the same as an empty list;
    // showing items now would claim that there are no purchases.
    if (!m_entries)
        return;
    const QString invoice = localized(u"Invoice"_qs, u"فاتورة"_qs);
    const QString order = localized(u"PO"_qs, u"أمر شراء"_qs);
    const QString journal = localized(u"from JE"_qs, u"من قيد"_qs);
    std::vector<ContactDocumentItem> items;
    for (const ContactPurchaseEntry &entry : narrowed(*m_entries, m_ids)) {
        ContactDocumentItem item;
        item.look = entry.invoiceLike() ? ContactDocumentItem::Look::invoice : ContactDocumentItem::Look::purchaseOrder;
        item.id = entry.id;
        item.routeName = entry.routeName();
        item.title = entry.number;
        item.kindLabel = entry.invoiceLike() ? invoice : order;
        // Other entries keep the item's default tag.
        if (entry.fromJournal())
            item.tag = journal;
        item.date = entry.date;
        item.amount = entry.amount;
        item.status = entry.status;
        item.statusColor = statusColor(entry.status);
        items.push_back(std::move(item));
    }
    showItems(std::move(items));
}

void ContactPurchasesTab::changeEvent(QEvent *event)
{
    ContactDocumentsTab::changeEvent(event);
    // The language goes with the layout direction, and the labels are stored as text inside the
    // items, so the items are rebuilt. Before the first entries only the empty title changes.
    if (event->type() == QEvent::LayoutDirectionChange) {
        emptyState()->setTitle(emptyTitle(this));
        present();
    }
}
