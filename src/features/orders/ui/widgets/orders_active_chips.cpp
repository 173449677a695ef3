/*
 * Turns the orders filter into a row of removable chips, one for each active condition. Every chip
 * carries the complete filter that remains without its condition, and a tap hands that filter to
 * onChanged. The widget does not alter its own m_state on a tap: the owner has to answer with
 * setState(), which stores the new filter and rebuilds the chips. Chips for a single customer or
 * product start with a placeholder and ask the database for the name.
 */
#include "features/orders/ui/widgets/orders_active_chips.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
// Stands in for the name of a single customer or product until it has been looked up.
const QString ellipsis = QStringLiteral("…");

// The layout direction picks the language: Arabic for right to left, English otherwise. The
// literals hold UTF-8, so they must be decoded as such for the Arabic to survive.
QString chipWord(bool rtl, const char *en, const char *ar)
{
    return QString::fromUtf8(rtl ? ar : en);
}

QString sourceWord(const QString &source, bool rtl)
{
    // The chip says "متجر" where the sheet's summary says "المتجر".
    if (source == u"online_store")
        return chipWord(rtl, "Store", "متجر");
    return OrdersFilterLabels::source(source, rtl);
}

// An unknown value is shown as it is, so an active condition still has a chip that can remove it.
QString returnLabel(const QString &value, bool rtl)
{
    if (value == u"none")
        return chipWord(rtl, "No return", "بدون مرتجع");
    if (value == u"partial")
        return chipWord(rtl, "Partial return", "مرتجع جزئي");
    if (value == u"full")
        return chipWord(rtl, "Full return", "مرتجع كامل");
    return value;
}

// Three brands give "Brands (3)" in English; the word does not change with the number.
QString counted(bool rtl, const char *en, const char *ar, qsizetype count)
{
    return chipWord(rtl, en, ar) + QStringLiteral(" (") + QString::number(count) + u')';
}

} // namespace

// m_scope is bound before rebuild() runs, since building the chips may need its database for a
// name.
OrdersActiveChips::OrdersActiveChips(AppScope &scope, QWidget *parent)
    : FilterActiveChips({.labelMaxWidth = 200, .sideMargin = 12}, parent), m_scope(scope)
{
    setObjectName(QStringLiteral("ordersActiveChips"));
    rebuild();
}

// The rebuild is needed even for a small change: each chip holds a filter computed from the state
// it was built with, and an outdated chip would bring back old conditions when tapped.
void OrdersActiveChips::setState(const OrdersFilterState &state)
{
    m_state = state;
    rebuild();
}

void OrdersActiveChips::emitChanged(const OrdersFilterState &next)
{
    // With no callback set, a tap has no effect.
    if (onChanged)
        onChanged(next);
}

void OrdersActiveChips::clearAll()
{
    emitChanged(OrdersFilterState::empty());
}

// The order of the blocks below is the order of the chips. The texts are made anew on each call,
// so they follow the layout direction of that moment.
std::vector<FilterActiveChips::Chip> OrdersActiveChips::currentChips()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const OrdersFilterState &s = m_state;
    std::vector<Chip> chips;
    auto add = [&](const QString &key, VIconData icon, const QString &text, OrdersFilterState::Changes removal) {
        // Worked out now and captured by value, so the chip does not depend on m_state later. With
        // a status and two brands set, the status chip holds a filter with no status and the same
        // two brands.
        const OrdersFilterState next = s.copyWith(removal);
        chips.push_back({key, icon, text, [this, next] { emitChanged(next); }});
    };

    if (s.orderNumber().isActive()) {
        // Changes names only what the chip removes; copyWith() keeps the other conditions. Most
        // conditions are removed by an empty value, while the status and the return status have a
        // clear flag of their own.
        OrdersFilterState::Changes c;
        c.orderNumber = TextFilter();
        add(QStringLiteral("orderNumber"), VIcons::barcode,
            chipWord(rtl, "# ", "رقم ") + OrdersFilterLabels::condition(s.orderNumber(), rtl), c);
    }
    if (s.status()) {
        OrdersFilterState::Changes c;
        c.clearStatus = true;
        add(QStringLiteral("status"), VIcons::check, OrdersFilterLabels::status(s.status(), rtl), c);
    }
    if (s.dateRange().isActive()) {
        OrdersFilterState::Changes c;
        c.dateRange = DateRange();
        add(QStringLiteral("date"), VIcons::calendar, FilterLabels::dateChip(s.dateRange(), rtl), c);
    }
    if (!s.customerIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.customerIds = QStringList();
        // One customer is worth naming, several are only counted: three give "Customers (3)". The
        // two forms have different keys, so a name looked up for "customer" is not meant for the
        // counting chip.
        if (s.customerIds().size() == 1) {
            const QString prefix = chipWord(rtl, "Customer: ", "العميل: ");
            add(QStringLiteral("customer"), VIcons::user, prefix + ellipsis, c);
            // Called after add(), with the same key and prefix as the chip just added; the key
            // ties the name to that chip.
            lookUpName(m_scope.appDatabase(), QStringLiteral("contacts"), s.customerIds().first(),
                       QStringLiteral("customer"), prefix);
        } else {
            add(QStringLiteral("customers"), VIcons::user, counted(rtl, "Customers", "عملاء", s.customerIds().size()),
                c);
        }
    }
    if (s.customerName().isActive()) {
        OrdersFilterState::Changes c;
        c.customerName = TextFilter();
        add(QStringLiteral("customerName"), VIcons::search,
            chipWord(rtl, "Customer ", "العميل ") + OrdersFilterLabels::condition(s.customerName(), rtl), c);
    }
    if (!s.productIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.productIds = QStringList();
        if (s.productIds().size() == 1) {
            const QString prefix = chipWord(rtl, "Product: ", "المادة: ");
            add(QStringLiteral("product"), VIcons::product, prefix + ellipsis, c);
            // The same key and prefix as the chip above, but the name comes from the products
            // table.
            lookUpName(m_scope.appDatabase(), QStringLiteral("products"), s.productIds().first(),
                       QStringLiteral("product"), prefix);
        } else {
            add(QStringLiteral("products"), VIcons::inventory,
                counted(rtl, "Products", "مواد", s.productIds().size()), c);
        }
    }
    if (s.productName().isActive()) {
        OrdersFilterState::Changes c;
        c.productName = TextFilter();
        add(QStringLiteral("productName"), VIcons::search,
            chipWord(rtl, "Product ", "المادة ") + OrdersFilterLabels::condition(s.productName(), rtl), c);
    }
    // Categories, brands and units are counted even when there is just one, as in "Categories
    // (1)", so they need no lookup.
    if (!s.categoryIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.categoryIds = QStringList();
        add(QStringLiteral("categories"), VIcons::menu,
            counted(rtl, "Categories", "تصنيفات", s.categoryIds().size()), c);
    }
    if (!s.brandIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.brandIds = QStringList();
        add(QStringLiteral("brands"), VIcons::shield, counted(rtl, "Brands", "علامات", s.brandIds().size()), c);
    }
    if (!s.unitIds().isEmpty()) {
        OrdersFilterState::Changes c;
        c.unitIds = QStringList();
        add(QStringLiteral("units"), VIcons::grip, counted(rtl, "Units", "وحدات", s.unitIds().size()), c);
    }
    if (!s.paymentMethods().isEmpty()) {
        OrdersFilterState::Changes c;
        c.paymentMethods = QStringList();
        // Payment methods and sources are spelled out in the order they were chosen, not counted;
        // a long list is limited by the label width set in the constructor.
        QStringList words;
        for (const QString &method : s.paymentMethods())
            words << OrdersFilterLabels::paymentMethod(method, rtl);
        add(QStringLiteral("paymentMethods"), VIcons::cash, words.join(OrdersFilterLabels::separator), c);
    }
    if (!s.sources().isEmpty()) {
        OrdersFilterState::Changes c;
        c.sources = QStringList();
        QStringList words;
        for (const QString &source : s.sources())
            words << sourceWord(source, rtl);
        add(QStringLiteral("sources"), VIcons::phone, words.join(OrdersFilterLabels::separator), c);
    }
    if (s.returnStatus()) {
        OrdersFilterState::Changes c;
        c.clearReturnStatus = true;
        add(QStringLiteral("returnStatus"), VIcons::exchange, returnLabel(*s.returnStatus(), rtl), c);
    }
    // `any` means no condition and makes no chip, while both `yes` and `no` do, each with its own
    // words. Removing the chip therefore sets the flag back to `any`.
    if (isActive(s.couponFlag())) {
        OrdersFilterState::Changes c;
        c.couponFlag = TernaryFlag::any;
        add(QStringLiteral("coupon"), VIcons::invoice,
            s.couponFlag() == TernaryFlag::yes ? chipWord(rtl, "With coupon", "مع قسيمة")
                                               : chipWord(rtl, "Without coupon", "بدون قسيمة"),
            c);
    }
    if (isActive(s.syncFlag())) {
        OrdersFilterState::Changes c;
        c.syncFlag = TernaryFlag::any;
        // `no` selects the orders that still wait to be synced, hence "Pending" and not a negated
        // word.
        add(QStringLiteral("sync"), VIcons::sync,
            s.syncFlag() == TernaryFlag::yes ? chipWord(rtl, "Synced", "متزامن")
                                             : chipWord(rtl, "Pending", "قيد الانتظار"),
            c);
    }
    if (s.amountRange().isActive()) {
        OrdersFilterState::Changes c;
        c.amountRange = AmountRange();
        add(QStringLiteral("amount"), VIcons::chart,
            chipWord(rtl, "Amount: ", "المبلغ: ") + FilterLabels::amountChip(s.amountRange()), c);
    }
    // Sorting hides no orders, but it gets a chip too, so that it can be undone in the same place
    // as the filters.
    if (isActive(s.sort())) {
        OrdersFilterState::Changes c;
        c.sort = AmountSort::none;
        // Descending puts the largest amount first: an arrow down and "Highest". Any other active
        // order gets the arrow up and "Lowest".
        const bool desc = s.sort() == AmountSort::desc;
        add(QStringLiteral("sort"), desc ? VIcons::arrowDown : VIcons::arrowUp,
            desc ? chipWord(rtl, "Highest", "الأعلى مبلغاً") : chipWord(rtl, "Lowest", "الأدنى مبلغاً"), c);
    }

    return chips;
}
