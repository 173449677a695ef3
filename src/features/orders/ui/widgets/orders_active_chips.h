#pragma once

#include "features/orders/data/orders_filter_state.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>

class AppScope;
class QHBoxLayout;
class QScrollArea;

// The row of removable chips under the order list's quick dates: one chip for each part of the
// filter that is set, then "Clear all". It never changes the filter itself: removing a chip hands
// a copy of the filter without that part to onChanged, and the list applies it and sets it back.
// With nothing set the row takes no height at all.
class OrdersActiveChips : public QWidget
{
    Q_OBJECT

public:
    explicit OrdersActiveChips(AppScope &scope, QWidget *parent = nullptr);

    void setState(const OrdersFilterState &state);
    const OrdersFilterState &state() const { return m_state; }

    // Called with the new filter when a chip is removed.
    std::function<void(OrdersFilterState)> onChanged;

    // The chips shown, in order, by their object names ("activeChip_status", ...); the remove
    // buttons are named "activeChipRemove_" and the chip's key.
    QList<QWidget *> chips() const;

private:
    void rebuild();
    void emitChanged(const OrdersFilterState &next);
    // The one customer's or product's name, read once for this build; "…" until it arrives.
    QCoro::Task<void> lookUpName(QString table, QString id, QString chipKey, QString prefix, int build);

    AppScope &m_scope;
    OrdersFilterState m_state;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
    int m_build = 0;
};
