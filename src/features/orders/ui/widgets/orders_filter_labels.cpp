/*
 * Turns the parts of an orders filter into the short texts that stand for them. Parts common to
 * other filters are passed to FilterLabels, while the codes for status, payment, source and return
 * are compared here with fixed strings and worded in the language that rtl selects. A code without
 * a match comes back as it is stored, so a new one appears raw until a word is added here.
 */
#include "features/orders/ui/widgets/orders_filter_labels.h"

#include "features/orders/data/order_text.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/ui/widgets/orders_filter_colors.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
QString filterLabelPick(bool rtl, const char *en, const char *ar)
{
    // The Arabic literals are UTF-8 bytes, so a Latin-1 conversion would garble them.
    return QString::fromUtf8(rtl ? ar : en);
}
} // namespace

const QString OrdersFilterLabels::separator = QStringLiteral(" · ");

QString OrdersFilterLabels::all(bool rtl)
{
    return FilterLabels::all(rtl);
}

QString OrdersFilterLabels::condition(const TextFilter &filter, bool rtl)
{
    return FilterLabels::condition(filter, rtl);
}

QString OrdersFilterLabels::monthDay(const DateTime &instant)
{
    return FilterLabels::monthDay(instant);
}

QString OrdersFilterLabels::text(const TextFilter &filter, bool rtl)
{
    return FilterLabels::text(filter, rtl);
}

QString OrdersFilterLabels::status(const std::optional<QString> &status, bool rtl)
{
    if (!status)
        return all(rtl);
    if (*status == u"pending")
        return filterLabelPick(rtl, "Pending", "قيد الانتظار");
    if (*status == u"confirmed")
        return filterLabelPick(rtl, "Confirmed", "مؤكد");
    if (*status == u"delivered")
        return filterLabelPick(rtl, "Delivered", "مُسلَّم");
    if (*status == u"cancelled")
        return filterLabelPick(rtl, "Cancelled", "ملغى");
    return *status;
}

// Tests the same four codes as status(). The status section dereferences this result for the chips
// it offers, so a status added there needs a colour here first.
std::optional<QColor> OrdersFilterLabels::statusColor(const std::optional<QString> &status)
{
    if (!status)
        return std::nullopt;
    if (*status == u"pending")
        return OrdersFilterColors::pending;
    if (*status == u"confirmed")
        return OrdersFilterColors::confirmed;
    if (*status == u"delivered")
        return OrdersFilterColors::delivered;
    if (*status == u"cancelled")
        return OrdersFilterColors::cancelled;
    return std::nullopt;
}

QString OrdersFilterLabels::date(const DateRange &range, bool rtl, const DateTime &now)
{
    return FilterLabels::dateSummary(range, rtl, now);
}

QString OrdersFilterLabels::customer(const QStringList &customerIds, const TextFilter &customerName, bool rtl)
{
    return FilterLabels::picked(customerIds, customerName, rtl);
}

QString OrdersFilterLabels::product(const OrdersFilterState &state, bool rtl)
{
    // Five parts of the state share this one summary, which is why the whole state is passed in
    // and not a single value.
    return FilterLabels::products(state.productIds(), state.productName(), state.categoryIds(), state.brandIds(),
                                  state.unitIds(), rtl);
}

QString OrdersFilterLabels::paymentMethod(const QString &method, bool rtl)
{
    if (method == u"cash")
        return filterLabelPick(rtl, "Cash", "نقدي");
    if (method == u"card")
        return filterLabelPick(rtl, "Card", "بطاقة");
    if (method == u"bank_transfer")
        return filterLabelPick(rtl, "Transfer", "تحويل");
    return method;
}

QString OrdersFilterLabels::paymentMethods(const QStringList &methods, bool rtl)
{
    if (methods.isEmpty())
        return all(rtl);
    QStringList words;
    for (const QString &method : methods)
        words << paymentMethod(method, rtl);
    // The words keep the order of the list: cash then card reads "Cash · Card" in English. A
    // single method has no separator.
    return words.join(separator);
}

QString OrdersFilterLabels::source(const QString &source, bool rtl)
{
    if (source == u"pos")
        return QStringLiteral("POS");
    if (source == u"pos_mobile")
        return filterLabelPick(rtl, "Mobile", "جوال");
    if (source == u"pos_web")
        return filterLabelPick(rtl, "Web", "ويب");
    if (source == u"online_store")
        return filterLabelPick(rtl, "Store", "المتجر");
    return source;
}

QString OrdersFilterLabels::sources(const QStringList &sources, bool rtl)
{
    if (sources.isEmpty())
        return all(rtl);
    // Three or more sources collapse to a count to keep the row short: pos and pos_web read "POS ·
    // Web", and adding online_store turns that into "3 sources".
    if (sources.size() >= 3)
        return QString::number(sources.size()) + filterLabelPick(rtl, " sources", " مصادر");
    QStringList words;
    for (const QString &value : sources)
        words << source(value, rtl);
    return words.join(separator);
}

// An unset value and "none" are different: no value means the filter ignores returns and reads as
// all(), while "none" is a choice of its own and reads "No return".
QString OrdersFilterLabels::returnStatus(const std::optional<QString> &returnStatus, bool rtl)
{
    if (!returnStatus)
        return all(rtl);
    if (*returnStatus == u"none")
        return filterLabelPick(rtl, "No return", "بدون مرتجع");
    if (*returnStatus == u"partial")
        return filterLabelPick(rtl, "Partial", "مرتجع جزئي");
    if (*returnStatus == u"full")
        return filterLabelPick(rtl, "Full", "مرتجع كامل");
    return *returnStatus;
}

QString OrdersFilterLabels::amount(const AmountRange &range, bool rtl)
{
    // The shared summary gets the orders' own amount formatter, so the numbers are written the way
    // OrderText writes them.
    return FilterLabels::amountSummary(range, rtl, &OrderText::shortAmount);
}

QString OrdersFilterLabels::coupon(TernaryFlag flag, bool rtl)
{
    switch (flag) {
    case TernaryFlag::yes:
        return filterLabelPick(rtl, "With", "بقسيمة");
    case TernaryFlag::no:
        return filterLabelPick(rtl, "Without", "بدون");
    // Listed instead of a default label, so a compiler that checks switches over enums can point
    // out a value added later.
    case TernaryFlag::any:
        break;
    }
    return all(rtl);
}

QString OrdersFilterLabels::sync(TernaryFlag flag, bool rtl)
{
    return FilterLabels::sync(flag, rtl);
}

QString OrdersFilterLabels::sort(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return filterLabelPick(rtl, "Highest", "الأعلى");
    case AmountSort::asc:
        return filterLabelPick(rtl, "Lowest", "الأدنى");
    case AmountSort::none:
        break;
    }
    // An unset sort still has an order to name, so it reads "Newest" where the other sections fall
    // back to all().
    return filterLabelPick(rtl, "Newest", "الأحدث");
}
