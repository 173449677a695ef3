/*
 * Turns filter values into the words and colours shown for them, and keeps no state. The text
 * functions pick the English or Arabic word by the rtl flag; an unset filter usually reads as the
 * shared word for All, and an unset sort as Date. The stored method strings are matched exactly,
 * and the words and the colours both depend on that spelling.
 */
#include "features/supplier_payments/ui/widgets/supplier_payment_filter_labels.h"

#include "core/theme/app_colors.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
QString spWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

QString SupplierPaymentFilterLabels::method(const QString &method, bool rtl)
{
    if (method == u"cash")
        return spWord(rtl, u"Cash", u"نقدي");
    if (method == u"bank")
        return spWord(rtl, u"Bank", u"بنكي");
    if (method == u"check")
        return spWord(rtl, u"Check", u"شيك");
    return method;
}

QString SupplierPaymentFilterLabels::methods(const QStringList &methods, bool rtl)
{
    if (methods.isEmpty())
        return FilterLabels::all(rtl);
    QStringList words;
    // Each value goes through method(), so an unknown one appears as stored among the translated
    // words.
    for (const QString &m : methods)
        words << method(m, rtl);
    return words.join(FilterLabels::separator);
}

std::optional<QColor> SupplierPaymentFilterLabels::methodColor(const QString &method)
{
    // They name what they mark, so they stay the same in both themes.
    if (method == u"cash")
        return app_colors_detail::argb(0xFF43A047);
    if (method == u"bank")
        return app_colors_detail::argb(0xFF1E88E5);
    if (method == u"check")
        return app_colors_detail::argb(0xFF8E24AA);
    return std::nullopt;
}

QString SupplierPaymentFilterLabels::link(TernaryFlag flag, bool rtl)
{
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // value left without a word.
    switch (flag) {
    case TernaryFlag::yes:
        return spWord(rtl, u"Linked", u"مرتبطة بفاتورة");
    case TernaryFlag::no:
        return spWord(rtl, u"Prepayment", u"دفعة مقدّمة");
    case TernaryFlag::any:
        break;
    }
    return FilterLabels::all(rtl);
}

QString SupplierPaymentFilterLabels::linkChip(TernaryFlag flag, bool rtl)
{
    // Anything but yes reads as Prepayment, so callers rule out TernaryFlag::any first, as the
    // active chips do.
    return flag == TernaryFlag::yes ? spWord(rtl, u"Linked", u"مرتبطة") : spWord(rtl, u"Prepayment", u"مقدّمة");
}

QString SupplierPaymentFilterLabels::syncChip(TernaryFlag flag, bool rtl)
{
    // The same two-way choice: any would read as Pending.
    return flag == TernaryFlag::yes ? spWord(rtl, u"Synced", u"متزامن") : spWord(rtl, u"Pending", u"معلّق");
}

QString SupplierPaymentFilterLabels::sort(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return spWord(rtl, u"Highest", u"الأعلى");
    case AmountSort::asc:
        return spWord(rtl, u"Lowest", u"الأدنى");
    case AmountSort::none:
        break;
    }
    return spWord(rtl, u"Date", u"تاريخ");
}

QString SupplierPaymentFilterLabels::sortChoice(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return spWord(rtl, u"Highest", u"الأعلى مبلغاً");
    case AmountSort::asc:
        return spWord(rtl, u"Lowest", u"الأدنى مبلغاً");
    case AmountSort::none:
        break;
    }
    return spWord(rtl, u"Date", u"تاريخ");
}

QString SupplierPaymentFilterLabels::dateSummary(const DateRange &range, bool rtl, const QString &dash)
{
    if (!range.isActive())
        return FilterLabels::all(rtl);
    // An active range may be open on one side. This return also guards the dereferences below,
    // which need both ends.
    if (!range.start() || !range.end())
        return FilterLabels::custom(rtl);
    return FilterLabels::monthDay(*range.start()) + dash + FilterLabels::monthDay(*range.end());
}
