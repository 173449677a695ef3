/*
 * Fits the orders filter into the shared sheet page. ordersSheet() describes the rows,
 * makeSection() builds the body of a row that opens, and summary() writes the text at its end.
 * Bodies hand their edits to setPending(), and refreshed() gives the working copy back to the open
 * bodies, tints the status row and sets up the match count. Sections travel as plain ints through
 * the base class, so the descriptor list, the enum and sectionCount have to agree.
 */
#include "features/orders/ui/widgets/orders_filter_page.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_text.h"
#include "features/orders/data/orders_filter_query.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"
#include "features/orders/ui/widgets/orders_filter_section.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/widgets/v_icons.h"

#include <QDebug>

namespace {
// The share of the window the sheet opens at, and the two it may be dragged between.
constexpr VSheet::DragRange ordersSheetHeights{0.5, 0.85, 0.95};

FilterSheetPage::Options ordersSheet()
{
    // Designated initializers must follow the order in which Options declares its fields, so a new
    // one cannot simply be appended at the end.
    return {
        .objectName = u"ordersFilterPage"_qs,
        .scrollName = u"ordersFilterScroll"_qs,
        .titleEn = u"Filter orders"_qs,
        .titleAr = u"تصفية الطلبات"_qs,
        // In the order of OrdersFilterPage::Section.
        .sections =
            {
                {u"orderNumber"_qs, VIcons::barcode, u"Order number"_qs, u"رقم الطلب"_qs},
                {u"status"_qs, VIcons::check, u"Status"_qs, u"الحالة"_qs},
                {u"date"_qs, VIcons::calendar, u"Date"_qs, u"التاريخ"_qs},
                {u"customer"_qs, VIcons::user, u"Customer"_qs, u"العميل"_qs},
                {u"product"_qs, VIcons::inventory, u"Product"_qs, u"المادة"_qs},
                {u"paymentMethod"_qs, VIcons::cash, u"Payment method"_qs, u"طريقة الدفع"_qs},
                {u"source"_qs, VIcons::phone, u"Source"_qs, u"المصدر"_qs},
                {u"returnStatus"_qs, VIcons::exchange, u"Return"_qs, u"المرتجعات"_qs},
                {u"coupon"_qs, VIcons::invoice, u"Coupon"_qs, u"القسيمة"_qs},
                {u"sync"_qs, VIcons::sync, u"Sync"_qs, u"حالة المزامنة"_qs},
                {u"amount"_qs, VIcons::chart, u"Amount"_qs, u"المبلغ"_qs},
                {u"sort"_qs, VIcons::filter, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = ordersSheetHeights,
        .amount = {},
        // The shortest text that reads back the same number, always with a fractional part.
        .amountText = &OrderText::plainReal,
    };
}
} // namespace

// An empty clock is replaced by DateTime::now, because summary() calls m_clock and an empty
// std::function throws when called. The scope is kept by reference and must outlive the page.
OrdersFilterPage::OrdersFilterPage(AppScope &scope, OrdersFilterState initial, Clock clock, QWidget *parent)
    : FilterSheetPageOf(ordersSheet(), std::move(initial), parent), m_scope(scope),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    // The first refresh waits until here: summary() and refreshed() use m_clock and m_scope, and a
    // base constructor could not dispatch to these overrides.
    refresh();
}

OrdersFilterPage::~OrdersFilterPage() = default;

OrdersFilterPage *OrdersFilterPage::open(QWidget *context, AppScope &scope, OrdersFilterState initial, Clock clock)
{
    // Checked before context->window() is called below. show() passes the null page on to
    // answer().
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *page = new OrdersFilterPage(scope, std::move(initial), std::move(clock), context->window());
    page->present(context);
    return page;
}

QCoro::Task<std::optional<OrdersFilterState>> OrdersFilterPage::show(QWidget *context, AppScope &scope,
                                                                     OrdersFilterState initial, Clock clock)
{
    // The page is opened before the wait starts, so context is not used again after the coroutine
    // resumes.
    auto answered = answer(open(context, scope, std::move(initial), std::move(clock)));
    co_return co_await answered;
}

bool OrdersFilterPage::isExpanded(Section section) const
{
    // A body exists only while its section is open, so its presence serves as the open flag.
    return FilterSheetPage::body(int(section)) != nullptr;
}

OrdersFilterSection *OrdersFilterPage::body(Section section) const
{
    // The cast is unchecked. It holds because makeBody() returns nothing but OrdersFilterSection
    // objects, and it must keep doing so.
    return static_cast<OrdersFilterSection *>(FilterSheetPage::body(int(section)));
}

QWidget *OrdersFilterPage::makeBody(int section, QWidget *holder)
{
    return makeSection(Section(section), holder);
}

OrdersFilterSection *OrdersFilterPage::makeSection(Section section, QWidget *holder)
{
    // Replaces the whole working copy and does not merge, so a body has to build next from its
    // latest state or it would undo edits made in another section.
    auto update = [this](const OrdersFilterState &next) { setPending(next); };
    AppDatabase &db = m_scope.appDatabase();
    switch (section) {
    case Section::orderNumber:
        return OrdersFilterSection::orderNumber(pending(), update, holder);
    case Section::status:
        return OrdersFilterSection::status(pending(), update, holder);
    case Section::date:
        return OrdersFilterSection::date(pending(), update, m_clock, holder);
    case Section::customer:
        return OrdersFilterSection::customer(pending(), update, db, holder);
    case Section::product:
        return OrdersFilterSection::product(pending(), update, db, holder);
    case Section::paymentMethod:
        return OrdersFilterSection::paymentMethod(pending(), update, holder);
    case Section::source:
        return OrdersFilterSection::source(pending(), update, holder);
    case Section::returnStatus:
        return OrdersFilterSection::returnStatus(pending(), update, holder);
    case Section::coupon:
        return OrdersFilterSection::coupon(pending(), update, holder);
    case Section::sync:
        return OrdersFilterSection::sync(pending(), update, holder);
    case Section::amount:
        // Amount gets no update callback. Its two fields work on the sheet's own text controllers,
        // and commitAmount() is what takes their text over.
        return OrdersFilterSection::amount(
            pending(), minController(), maxController(), [this] { commitAmount(); }, holder);
    case Section::sort:
        return OrdersFilterSection::sort(pending(), update, holder);
    }
    // Reached only if the int passed to makeBody() is not one of the enum's values.
    return nullptr;
}

void OrdersFilterPage::refreshed()
{
    // Closed sections have no body and are skipped; they take the current working copy when they
    // are next made. A section past sectionCount would never be updated here.
    for (int section = 0; section < sectionCount; ++section) {
        if (OrdersFilterSection *open = body(Section(section)))
            open->setState(pending());
    }
    // Set on each refresh, with no colour when no status is picked, so the tint of an earlier
    // choice is not left behind.
    row(Section::status)->setIconColor(OrdersFilterLabels::statusColor(pending().status()));
    // The lambda starts the watch and reads pending() when it runs, not when it is created. A
    // failed count is logged and gives onCount no number.
    watchCount([this](std::function<void(int)> onCount) {
        return OrdersFilterQuery::watchMatchCount(
            m_scope.appDatabase(), pending(), std::move(onCount),
            [](const QString &error) { qWarning().noquote() << "OrdersFilterPage: counting failed:" << error; });
    });
}

QString OrdersFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const OrdersFilterState &s = pending();
    switch (Section(section)) {
    case Section::orderNumber:
        return OrdersFilterLabels::text(s.orderNumber(), rtl);
    case Section::status:
        return OrdersFilterLabels::status(s.status(), rtl);
    case Section::date:
        // The clock is asked anew for each summary, so the wording of the period is judged against
        // the current time and not the time the sheet was opened.
        return OrdersFilterLabels::date(s.dateRange(), rtl, m_clock());
    case Section::customer:
        return OrdersFilterLabels::customer(s.customerIds(), s.customerName(), rtl);
    case Section::product:
        return OrdersFilterLabels::product(s, rtl);
    case Section::paymentMethod:
        return OrdersFilterLabels::paymentMethods(s.paymentMethods(), rtl);
    case Section::source:
        return OrdersFilterLabels::sources(s.sources(), rtl);
    case Section::returnStatus:
        return OrdersFilterLabels::returnStatus(s.returnStatus(), rtl);
    case Section::coupon:
        return OrdersFilterLabels::coupon(s.couponFlag(), rtl);
    case Section::sync:
        return OrdersFilterLabels::sync(s.syncFlag(), rtl);
    case Section::amount:
        return OrdersFilterLabels::amount(s.amountRange(), rtl);
    case Section::sort:
        return OrdersFilterLabels::sort(s.sort(), rtl);
    }
    return {};
}
