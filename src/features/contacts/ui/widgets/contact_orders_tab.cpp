/*
 * Lists a contact's orders, narrowed to those holding the chosen products. Two reads run
 * independently, one for the orders and one for the ids that match the products, and present()
 * joins whatever has arrived into list items. Choosing other products repeats just the id read,
 * while a reload repeats just the order read.
 */
#include "features/contacts/ui/widgets/contact_orders_tab.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "features/contacts/data/contact_documents_repository.h"
#include "features/contacts/ui/widgets/contact_document_list_model.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"

#include <QEvent>
#include <QPointer>

namespace {
QString emptyTitle(const QWidget *context)
{
    return ResponsiveContext::localized(context, u"No orders found"_qs, u"لا توجد طلبات"_qs);
}
} // namespace

ContactOrdersTab::ContactOrdersTab(AppScope &scope, QString contactId, QWidget *parent)
    : ContactDocumentsTab(scope, std::move(contactId), emptyTitle(parent), VIcons::cart, parent)
{
    setObjectName(QStringLiteral("contactOrdersTab"));
    readOrders();
    readIds();
}

QString ContactOrdersTab::shortId(const QString &id)
{
    // For example "ab12cd34ef56" becomes "CD34EF56".
    return id.right(8).toUpper();
}

// No set and an empty set differ: without a set all orders pass, with an empty one none does.
std::vector<Order> ContactOrdersTab::narrowed(const std::vector<Order> &orders, const std::optional<QSet<QString>> &ids)
{
    if (!ids)
        return orders;
    std::vector<Order> kept;
    for (const Order &order : orders)
        if (ids->contains(order.id))
            kept.push_back(order);
    return kept;
}

void ContactOrdersTab::reload()
{
    // With the old orders dropped, present() does nothing until the new ones arrive, so it cannot
    // draw over the loading state.
    m_orders.reset();
    readOrders();
}

void ContactOrdersTab::productsChanged()
{
    // Until the new set arrives every order shows, as while no product is chosen.
    m_ids.reset();
    present();
    readIds();
}

QCoro::Task<void> ContactOrdersTab::readOrders()
{
    QPointer<ContactOrdersTab> self(this);
    // Each read takes a number before it waits. If a reload starts read 2 while read 1 is pending,
    // read 1 finds 1 != 2 on its return and leaves, whether it succeeded or failed.
    const quint64 read = ++m_orderReads;
    showLoading();
    std::optional<std::vector<Order>> orders;
    std::optional<QString> failure;
    try {
        auto reading = m_scope.service<ContactDocumentsRepository>().getOrdersForContact(contactId());
        orders = co_await reading;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // The pointer is tested first, because the counter is a member and may be read only while the
    // tab exists.
    if (!self || read != m_orderReads)
        co_return;
    if (failure) {
        showError(*failure, [this] { reload(); });
        co_return;
    }
    m_orders = std::move(orders);
    present();
}

QCoro::Task<void> ContactOrdersTab::readIds()
{
    return readNarrowing(m_scope.service<ContactDocumentsRepository>().orderIdsWithProducts(contactId(), productIds()),
                         m_ids);
}

void ContactOrdersTab::present()
{
    // Before the orders arrive, or after their read failed, the loading or error display stays as
    // it is.
    if (!m_orders)
        return;
    const QString prefix = localized(u"Order #"_qs, u"طلب #"_qs);
    std::vector<ContactDocumentItem> items;
    for (const Order &order : narrowed(*m_orders, m_ids)) {
        ContactDocumentItem item;
        item.look = ContactDocumentItem::Look::order;
        item.id = order.id;
        item.routeName = QStringLiteral("order-details");
        item.title = prefix + shortId(order.id);
        item.date = order.createdAt;
        item.amount = order.orderAmount;
        item.status = order.orderStatus;
        items.push_back(std::move(item));
    }
    showItems(std::move(items));
}

void ContactOrdersTab::changeEvent(QEvent *event)
{
    ContactDocumentsTab::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        // The empty title and the "Order #" prefix depend on the language; the items are made
        // again from the orders in hand, without a new read.
        emptyState()->setTitle(emptyTitle(this));
        present();
    }
}
