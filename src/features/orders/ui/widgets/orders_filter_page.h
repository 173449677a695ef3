#pragma once

#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

#include <array>
#include <functional>
#include <optional>

class AppScope;
class OrdersFilterSection;

// The order list's filter editor: a filter sheet of twelve sections whose bodies are made when
// a section opens and let go when it closes, counting the orders the working copy matches.
class OrdersFilterPage : public FilterSheetPageOf<OrdersFilterState>
{
    Q_OBJECT

public:
    // The sections, in the order shown.
    enum class Section {
        orderNumber,
        status,
        date,
        customer,
        product,
        paymentMethod,
        source,
        returnStatus,
        coupon,
        sync,
        amount,
        sort,
    };
    static constexpr int sectionCount = 12;
    using Clock = std::function<DateTime()>;

    OrdersFilterPage(AppScope &scope, OrdersFilterState initial, Clock clock = &DateTime::now,
                     QWidget *parent = nullptr);
    ~OrdersFilterPage() override;

    // Opens the sheet over the window of `context`.
    static OrdersFilterPage *open(QWidget *context, AppScope &scope, OrdersFilterState initial,
                                  Clock clock = &DateTime::now);
    // Opens it and waits: the working copy on Apply, nothing on close, drag-down or a tap outside.
    static QCoro::Task<std::optional<OrdersFilterState>> show(QWidget *context, AppScope &scope,
                                                              OrdersFilterState initial, Clock clock = &DateTime::now);

    bool isExpanded(Section section) const;
    void toggle(Section section) { toggle(int(section)); }
    void toggle(int section) override;

    FilterAccordionRow *row(Section section) const { return FilterSheetPage::row(int(section)); }
    // The body of an open section, null while it is closed.
    OrdersFilterSection *body(Section section) const { return m_bodies[index(section)]; }

protected:
    QString summary(int section) const override;
    void refreshed() override;

private:
    static std::size_t index(Section section) { return std::size_t(section); }
    OrdersFilterSection *makeBody(Section section, QWidget *holder);

    AppScope &m_scope;
    Clock m_clock;
    std::array<OrdersFilterSection *, sectionCount> m_bodies{};
};
