/*
 * Holds the entered return lines in memory and emits changed after an edit.
 */
#include "features/returns/providers/return_items_notifier.h"

ReturnItemsNotifier::ReturnItemsNotifier(AppScope &) {}

void ReturnItemsNotifier::clear()
{
    m_items.clear();
    emit changed();
}

void ReturnItemsNotifier::addItem(ReturnItemInput item)
{
    m_items.push_back(std::move(item));
    emit changed();
}

void ReturnItemsNotifier::removeItem(int index)
{
    // The sign is tested first, as the cast would make -1 huge.
    if (index < 0 || std::size_t(index) >= m_items.size())
        return;
    m_items.erase(m_items.begin() + index);
    emit changed();
}
