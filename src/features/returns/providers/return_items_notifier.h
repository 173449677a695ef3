#pragma once

#include "features/returns/providers/return_item_input.h"

#include <QObject>

#include <vector>

class AppScope;

// The lines of the return form being entered (a scope service); the order list's swipe fills it
// before it opens the sales-return form.
class ReturnItemsNotifier : public QObject
{
    Q_OBJECT

public:
    explicit ReturnItemsNotifier(AppScope &scope);

    const std::vector<ReturnItemInput> &items() const { return m_items; }
    void clear();
    void addItem(ReturnItemInput item);
    // Drops the line at that position of the current list; a position outside it changes nothing.
    void removeItem(int index);

signals:
    void changed();

private:
    std::vector<ReturnItemInput> m_items;
};
