#include "features/orders/ui/widgets/orders_filter_labels.h"

#include "features/orders/data/order_text.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/ui/widgets/orders_filter_colors.h"
#include "shared/filters/text_match_mode.h"
#include "shared/filters/ui/filter_labels.h"

#include <QDateTime>

namespace {
QString filterLabelPick(bool rtl, const char *en, const char *ar)
{
    return QString::fromUtf8(rtl ? ar : en);
}

QDate filterLabelLocalDate(const DateTime &instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecs()).date();
}
} // namespace

const QString OrdersFilterLabels::separator = QStringLiteral(" · ");

QString OrdersFilterLabels::all(bool rtl)
{
    return FilterLabels::all(rtl);
}

QString OrdersFilterLabels::condition(const TextFilter &filter, bool rtl)
{
    return textMatchModeLabel(filter.mode(), rtl) + QStringLiteral(" '") + filter.query().trimmed() + u'\'';
}

QString OrdersFilterLabels::monthDay(const DateTime &instant)
{
    return FilterLabels::monthDay(instant);
}

QString OrdersFilterLabels::text(const TextFilter &filter, bool rtl)
{
    return filter.isActive() ? condition(filter, rtl) : all(rtl);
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
    if (!range.isActive())
        return all(rtl);
    if (!range.start() || !range.end())
        return FilterLabels::custom(rtl);
    const QDate today = filterLabelLocalDate(now);
    const QDate start = filterLabelLocalDate(*range.start());
    // Only the start decides Today: a range from today into next week still reads Today.
    if (start == today)
        return filterLabelPick(rtl, "Today", "اليوم");
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    if (start == first && filterLabelLocalDate(*range.end()) == last)
        return filterLabelPick(rtl, "This month", "هذا الشهر");
    return monthDay(*range.start()) + QStringLiteral(" — ") + monthDay(*range.end());
}

QString OrdersFilterLabels::customer(const QStringList &customerIds, const TextFilter &customerName, bool rtl)
{
    QStringList parts;
    if (!customerIds.isEmpty())
        parts << QString::number(customerIds.size()) + filterLabelPick(rtl, " picked", " مختار");
    if (customerName.isActive())
        parts << condition(customerName, rtl);
    return parts.isEmpty() ? all(rtl) : parts.join(separator);
}

QString OrdersFilterLabels::product(const OrdersFilterState &state, bool rtl)
{
    QStringList parts;
    if (!state.productIds().isEmpty())
        parts << QString::number(state.productIds().size()) + filterLabelPick(rtl, " picked", " مختار");
    if (state.productName().isActive())
        parts << condition(state.productName(), rtl);
    if (!state.categoryIds().isEmpty())
        parts << (rtl ? QString::number(state.categoryIds().size()) + QStringLiteral(" تصنيف") : QStringLiteral("cat"));
    if (!state.brandIds().isEmpty())
        parts << filterLabelPick(rtl, "brand", "علامة");
    if (!state.unitIds().isEmpty())
        parts << filterLabelPick(rtl, "unit", "وحدة");
    if (parts.isEmpty())
        return all(rtl);
    if (parts.size() <= 3)
        return parts.join(separator);
    return parts.mid(0, 2).join(separator) + QStringLiteral(" · +") + QString::number(parts.size() - 2);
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
    if (sources.size() >= 3)
        return QString::number(sources.size()) + filterLabelPick(rtl, " sources", " مصادر");
    QStringList words;
    for (const QString &value : sources)
        words << source(value, rtl);
    return words.join(separator);
}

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
    return FilterLabels::amountSummary(range, rtl, &OrderText::shortAmount);
}

QString OrdersFilterLabels::coupon(TernaryFlag flag, bool rtl)
{
    switch (flag) {
    case TernaryFlag::yes:
        return filterLabelPick(rtl, "With", "بقسيمة");
    case TernaryFlag::no:
        return filterLabelPick(rtl, "Without", "بدون");
    case TernaryFlag::any:
        break;
    }
    return all(rtl);
}

QString OrdersFilterLabels::sync(TernaryFlag flag, bool rtl)
{
    switch (flag) {
    case TernaryFlag::yes:
        return filterLabelPick(rtl, "Synced", "متزامن");
    case TernaryFlag::no:
        return filterLabelPick(rtl, "Pending", "قيد الانتظار");
    case TernaryFlag::any:
        break;
    }
    return all(rtl);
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
    return filterLabelPick(rtl, "Newest", "الأحدث");
}
