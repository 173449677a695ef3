/*
 * Keeps the lines being entered as one list that is replaced whole: adding, editing and removing
 * each copy the list, alter the copy and pass it to setItems(), the one place that stores it and
 * emits changed().
 */
#include "features/purchase_orders/providers/po_items_notifier.h"

void PoItemsNotifier::addItem(const PurchaseOrderItemInput &item)
{
    std::vector<PurchaseOrderItemInput> next = m_items;
    next.push_back(item);
    setItems(std::move(next));
}

void PoItemsNotifier::updateItem(int index, const PurchaseOrderItemInput &item)
{
    if (index < 0 || std::size_t(index) >= m_items.size())
        return;
    std::vector<PurchaseOrderItemInput> next = m_items;
    next[std::size_t(index)] = item;
    setItems(std::move(next));
}

void PoItemsNotifier::removeItem(int index)
{
    if (index < 0 || std::size_t(index) >= m_items.size())
        return;
    std::vector<PurchaseOrderItemInput> next = m_items;
    next.erase(next.begin() + index);
    setItems(std::move(next));
}

void PoItemsNotifier::clear()
{
    setItems({});
}

void PoItemsNotifier::setItems(std::vector<PurchaseOrderItemInput> items)
{
    // Stored before the signal, so a slot reading items() or totalAmount() sees the new lines.
    m_items = std::move(items);
    emit changed();
}

double PoItemsNotifier::totalAmount() const
{
    double total = 0.0;
    for (const PurchaseOrderItemInput &item : m_items)
        total += item.lineTotal();
    return total;
}
