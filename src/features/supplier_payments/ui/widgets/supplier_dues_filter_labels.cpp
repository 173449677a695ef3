/*
 * Maps a balance to its status, and statuses and sort orders to words and colours, without keeping
 * any state. Cards start from statusOf() and pass the result to cardStatus() and statusColor();
 * the sheet and the chips start from the value in the filter. The summary and choice variants
 * share most words and part where the Arabic differs, so swapping one for the other changes the
 * Arabic text.
 */
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_labels.h"

#include "core/theme/app_colors.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
QString duesWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

// Both limits are exclusive: 0.01 and a rounding rest such as 0.004 are settled, 0.02 is owes. It
// never returns any, which is a filter value and not a state of a balance.
BalanceStatus SupplierDuesFilterLabels::statusOf(double balance)
{
    if (balance > 0.01)
        return BalanceStatus::owes;
    if (balance < -0.01)
        return BalanceStatus::overpaid;
    return BalanceStatus::settled;
}

QString SupplierDuesFilterLabels::cardStatus(BalanceStatus status, bool rtl)
{
    switch (status) {
    case BalanceStatus::owes:
        return duesWord(rtl, u"Owes", u"مستحق");
    case BalanceStatus::overpaid:
        return duesWord(rtl, u"Overpaid", u"مدفوع بزيادة");
    case BalanceStatus::settled:
    // Shares the settled word; a status from statusOf() does not get here as any.
    case BalanceStatus::any:
        break;
    }
    return duesWord(rtl, u"Settled", u"مسدد");
}

QColor SupplierDuesFilterLabels::statusColor(BalanceStatus status)
{
    // They name what they mark, so they stay the same in both themes.
    switch (status) {
    case BalanceStatus::owes:
        return app_colors_detail::argb(0xFFEF4444);
    case BalanceStatus::overpaid:
        return app_colors_detail::argb(0xFF3B82F6);
    case BalanceStatus::settled:
    // Gets the settled green too, so a caller that wants no colour for any must test for it first,
    // as the sheet does for its dots.
    case BalanceStatus::any:
        break;
    }
    return app_colors_detail::argb(0xFF22C55E);
}

QString SupplierDuesFilterLabels::balanceSummary(BalanceStatus status, bool rtl)
{
    switch (status) {
    case BalanceStatus::owes:
        return duesWord(rtl, u"Owes", u"مستحق");
    case BalanceStatus::overpaid:
        return duesWord(rtl, u"Overpaid", u"زيادة سداد");
    case BalanceStatus::settled:
        return duesWord(rtl, u"Settled", u"مسدّد");
    case BalanceStatus::any:
        break;
    }
    // For any, which as a filter means no limit on the status.
    return FilterLabels::all(rtl);
}

QString SupplierDuesFilterLabels::balanceChoice(BalanceStatus status, bool rtl)
{
    // Owes alone has its own wording here; a new status needs its words in balanceSummary().
    return status == BalanceStatus::owes ? duesWord(rtl, u"Owes", u"مستحق علينا") : balanceSummary(status, rtl);
}

QString SupplierDuesFilterLabels::sortSummary(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return duesWord(rtl, u"Highest", u"الأعلى مستحق");
    case AmountSort::asc:
        return duesWord(rtl, u"Lowest", u"الأدنى مستحق");
    case AmountSort::none:
        break;
    }
    return duesWord(rtl, u"Default", u"بدون ترتيب");
}

QString SupplierDuesFilterLabels::sortChoice(AmountSort sort, bool rtl)
{
    // The active chip uses sortSummary() directly and is not made for none, so this wording stays
    // in the sheet.
    return sort == AmountSort::none ? duesWord(rtl, u"Default", u"افتراضي") : sortSummary(sort, rtl);
}
