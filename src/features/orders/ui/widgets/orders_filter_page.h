#pragma once

#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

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
    void toggle(Section section) { FilterSheetPage::toggle(int(section)); }
    using FilterSheetPage::toggle;

    FilterAccordionRow *row(Section section) const { return FilterSheetPage::row(int(section)); }
    // The body of an open section, null while it is closed.
    OrdersFilterSection *body(Section section) const;

protected:
    QString summary(int section) const override;
    void refreshed() override;
    QWidget *makeBody(int section, QWidget *holder) override;

private:
    OrdersFilterSection *makeSection(Section section, QWidget *holder);

    AppScope &m_scope;
    Clock m_clock;
};
