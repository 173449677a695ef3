#pragma once

#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"

#include <QWidget>

#include <functional>

class AppDatabase;
class VTextController;

// The body of one section of the orders filter sheet. A body shows its part of the sheet's
// working copy and hands every edit back as a whole new working copy; the sheet replaces its
// copy and gives it back through setState, so a body never keeps a filter of its own. The
// customer and product bodies keep only the text of their name fields, and follow the filter
// when it changes under them (a reset empties them).
class OrdersFilterSection : public QWidget
{
    Q_OBJECT

public:
    using Update = std::function<void(const OrdersFilterState &)>;
    using Clock = std::function<DateTime()>;

    const OrdersFilterState &state() const { return m_state; }
    void setState(const OrdersFilterState &state);

    static OrdersFilterSection *orderNumber(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);
    static OrdersFilterSection *status(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);
    // The presets follow the clock at every change; the custom chip opens the range picker.
    static OrdersFilterSection *date(const OrdersFilterState &state, Update update, Clock clock,
                                     QWidget *parent = nullptr);
    // The customers come from a watched query of the contacts flagged as customers.
    static OrdersFilterSection *customer(const OrdersFilterState &state, Update update, AppDatabase &db,
                                         QWidget *parent = nullptr);
    // The products, categories, brands and units come from watched queries of their tables.
    static OrdersFilterSection *product(const OrdersFilterState &state, Update update, AppDatabase &db,
                                        QWidget *parent = nullptr);
    static OrdersFilterSection *paymentMethod(const OrdersFilterState &state, Update update,
                                              QWidget *parent = nullptr);
    static OrdersFilterSection *source(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);
    static OrdersFilterSection *returnStatus(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);
    static OrdersFilterSection *coupon(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);
    static OrdersFilterSection *sync(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);
    // The two amount fields over the sheet's own controllers; every edit of either calls commit.
    static OrdersFilterSection *amount(const OrdersFilterState &state, VTextController *min, VTextController *max,
                                       std::function<void()> commit, QWidget *parent = nullptr);
    static OrdersFilterSection *sort(const OrdersFilterState &state, Update update, QWidget *parent = nullptr);

protected:
    OrdersFilterSection(const OrdersFilterState &state, Update update, QWidget *parent);

    // Shows the new working copy; called after m_state has been replaced.
    virtual void refresh() = 0;
    // Hands an edited copy to the sheet.
    void patch(const OrdersFilterState &next);

private:
    OrdersFilterState m_state;
    Update m_update;
};
