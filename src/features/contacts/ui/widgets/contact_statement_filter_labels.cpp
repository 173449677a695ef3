#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"

#include "features/orders/ui/widgets/orders_date_presets.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"

#include <cmath>

namespace {

QString pick(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// A whole number: 99.6 is 100, and nothing rounds to -0.
QString whole(double value)
{
    const double rounded = std::round(value);
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 0);
}

QString days(const DateRange &range)
{
    return OrdersFilterLabels::monthDay(*range.start()) + u" → "_qs + OrdersFilterLabels::monthDay(*range.end());
}

QString amount(const AmountRange &range, const QString &dash)
{
    if (range.min() && range.max())
        return whole(*range.min()) + dash + whole(*range.max());
    if (range.min())
        return u"≥ "_qs + whole(*range.min());
    return u"≤ "_qs + whole(range.max().value_or(0));
}

} // namespace

QString ContactStatementFilterLabels::kind(VoucherTxnKind kind, Place place, bool rtl)
{
    switch (kind) {
    case VoucherTxnKind::any:
        return pick(rtl, u"All", u"الكل");
    case VoucherTxnKind::invoice:
        return pick(rtl, u"Invoices", u"فواتير");
    case VoucherTxnKind::payment:
        return pick(rtl, u"Payments", u"دفعات");
    case VoucherTxnKind::refund:
        return pick(rtl, u"Refunds", u"مرتجعات");
    case VoucherTxnKind::journal:
        // The summary has the room for the longer Arabic word.
        return place == Place::summary ? pick(rtl, u"Journal", u"قيود يومية") : pick(rtl, u"Journal", u"قيود");
    }
    return {};
}

QString ContactStatementFilterLabels::status(PaymentStatus status, Place, bool rtl)
{
    switch (status) {
    case PaymentStatus::any:
        return pick(rtl, u"All", u"الكل");
    case PaymentStatus::paid:
        return pick(rtl, u"Paid", u"مدفوعة");
    case PaymentStatus::partial:
        return pick(rtl, u"Partial", u"جزئية");
    case PaymentStatus::unpaid:
        return pick(rtl, u"Unpaid", u"غير مدفوعة");
    }
    return {};
}

QString ContactStatementFilterLabels::sort(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::none:
        return pick(rtl, u"Date", u"تاريخ");
    case AmountSort::desc:
        return pick(rtl, u"Highest", u"الأعلى مبلغاً");
    case AmountSort::asc:
        return pick(rtl, u"Lowest", u"الأدنى مبلغاً");
    }
    return {};
}

std::optional<QColor> ContactStatementFilterLabels::kindColor(VoucherTxnKind kind)
{
    switch (kind) {
    case VoucherTxnKind::any:
        return std::nullopt;
    case VoucherTxnKind::invoice:
        return invoiceBlue;
    case VoucherTxnKind::payment:
        return paymentGreen;
    case VoucherTxnKind::refund:
        return refundRed;
    case VoucherTxnKind::journal:
        return journalGrey;
    }
    return std::nullopt;
}

std::optional<QColor> ContactStatementFilterLabels::statusColor(PaymentStatus status)
{
    switch (status) {
    case PaymentStatus::any:
        return std::nullopt;
    case PaymentStatus::paid:
        return paidGreen;
    case PaymentStatus::partial:
        return partialOrange;
    case PaymentStatus::unpaid:
        return unpaidRed;
    }
    return std::nullopt;
}

QString ContactStatementFilterLabels::dateSummary(const DateRange &range, bool rtl)
{
    if (!range.isActive())
        return pick(rtl, u"All", u"الكل");
    return dateChip(range, rtl);
}

QString ContactStatementFilterLabels::dateChip(const DateRange &range, bool rtl)
{
    if (range.start() && range.end())
        return days(range);
    return pick(rtl, u"Custom", u"مخصّص");
}

QString ContactStatementFilterLabels::amountSummary(const AmountRange &range, bool rtl)
{
    if (!range.isActive())
        return pick(rtl, u"All", u"الكل");
    return amount(range, u" — "_qs);
}

QString ContactStatementFilterLabels::amountChip(const AmountRange &range)
{
    return amount(range, u" – "_qs);
}

std::vector<ContactStatementFilterLabels::Preset> ContactStatementFilterLabels::presets(bool rtl, const DateTime &now)
{
    return {
        {u"all"_qs, pick(rtl, u"All time", u"الكل"), DateRange()},
        {u"today"_qs, pick(rtl, u"Today", u"اليوم"), OrdersDatePresets::today(now)},
        {u"month"_qs, pick(rtl, u"Month", u"الشهر"), OrdersDatePresets::month(now)},
        {u"last30"_qs, pick(rtl, u"Last 30", u"30 يوم"), OrdersDatePresets::last30(now)},
    };
}

QString ContactStatementFilterLabels::presetKey(const DateRange &range, const DateTime &now)
{
    for (const Preset &preset : presets(false, now))
        if (OrdersDatePresets::matches(range, preset.range))
            return preset.key;
    return {};
}

bool ContactStatementFilterLabels::isCustom(const DateRange &range, const DateTime &now)
{
    return range.start() && range.end() && presetKey(range, now).isEmpty();
}
