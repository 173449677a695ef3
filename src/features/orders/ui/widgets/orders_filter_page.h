#pragma once

#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppScope;
class FilterAccordionRow;
class FilterSheetFooter;
class FilterSheetHeader;
class OrdersFilterSection;
class QueryWatch;
class VTextController;

// The order list's filter editor, on a sheet the user drags between half and nearly all of the
// window. It edits a working copy of the list's filter section by section, shows how many orders
// that copy matches, and answers with the copy on Apply or with nothing when it is closed any
// other way; the list's own filter is never touched from here.
class OrdersFilterPage : public QWidget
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

    const OrdersFilterState &pending() const { return m_pending; }
    // Set once Apply was pressed.
    const std::optional<OrdersFilterState> &result() const { return m_result; }

    bool isExpanded(Section section) const;
    // Opens a closed section or closes an open one; the working copy stays as it is.
    void toggle(Section section);
    // Empties the working copy and both amount fields; open sections stay open.
    void reset();
    // Closes the sheet with the working copy.
    void apply();
    // Closes the sheet with nothing.
    void dismiss();

    FilterSheetHeader *header() const { return m_header; }
    FilterSheetFooter *footer() const { return m_footer; }
    FilterAccordionRow *row(Section section) const { return m_rows[index(section)]; }
    // The body of an open section, null while it is closed.
    OrdersFilterSection *body(Section section) const { return m_bodies[index(section)]; }
    VTextController *minController() const { return m_minCtrl; }
    VTextController *maxController() const { return m_maxCtrl; }

private:
    static std::size_t index(Section section) { return std::size_t(section); }
    void updateFilter(const OrdersFilterState &next);
    void refresh();
    void recount();
    void commitAmount();
    QString summary(Section section) const;
    OrdersFilterSection *makeBody(Section section, QWidget *holder);
    void closeSheet();

    AppScope &m_scope;
    Clock m_clock;
    OrdersFilterState m_pending;
    std::optional<OrdersFilterState> m_result;
    VTextController *m_minCtrl;
    VTextController *m_maxCtrl;
    FilterSheetHeader *m_header = nullptr;
    FilterSheetFooter *m_footer = nullptr;
    std::array<FilterAccordionRow *, sectionCount> m_rows{};
    std::array<QWidget *, sectionCount> m_holders{};
    std::array<OrdersFilterSection *, sectionCount> m_bodies{};
    std::unique_ptr<QueryWatch> m_countWatch;
};
