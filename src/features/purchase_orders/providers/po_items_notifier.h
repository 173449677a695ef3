#pragma once

#include "features/purchase_orders/data/purchase_order_records.h"

#include <QObject>

#include <vector>

// The lines of the purchase document being entered, in the order the user added them. Every
// change makes a new list and says so with `changed`; a caller that kept the old list keeps a
// consistent copy. Nothing is written anywhere: the screen saves the lines through its own
// repository.
class PoItemsNotifier : public QObject
{
    Q_OBJECT

public:
    explicit PoItemsNotifier(QObject *parent = nullptr) : QObject(parent) {}

    const std::vector<PurchaseOrderItemInput> &items() const { return m_items; }

    void addItem(const PurchaseOrderItemInput &item);
    // An index outside the list changes nothing.
    void updateItem(int index, const PurchaseOrderItemInput &item);
    void removeItem(int index);
    void clear();
    void setItems(std::vector<PurchaseOrderItemInput> items);

    // The sum of the line totals in list order, from 0.
    double totalAmount() const;

signals:
    void changed();

private:
    std::vector<PurchaseOrderItemInput> m_items;
};
