/*
 * Turns the values of a statement filter into display words and dot colours. The enum lookups are
 * switches that choose between an English and an Arabic literal, while date and amount wording and
 * preset matching are handed to the shared filter helpers. The one thing kept between calls is a
 * table of date presets. Layout direction and current time come in as arguments, so no function
 * here looks at a widget or reads the clock.
 */
#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"

#include "shared/filters/ui/filter_labels.h"

namespace {

// Both literals must end in a zero, because fromUtf16 gets no length and scans for the terminator.
QString pick(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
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
    // Reached by a value that no case names. Leaving out a default label lets the compiler warn
    // about an enumerator the switch misses.
    return {};
}

// The place has no effect: a status reads the same in a summary, an option and a chip.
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
    // The absence of an amount sort is worded as date order, so the row still has something to
    // show.
    case AmountSort::none:
        return pick(rtl, u"Date", u"تاريخ");
    case AmountSort::desc:
        return pick(rtl, u"Highest", u"الأعلى مبلغاً");
    case AmountSort::asc:
        return pick(rtl, u"Lowest", u"الأدنى مبلغاً");
    }
    return {};
}

// The empty result for "any" goes straight into the option chip's dot, so "All" has no colour.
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
    // The inactive range is caught first, because dateChip() words a range without both days as
    // "Custom".
    return range.isActive() ? FilterLabels::dateChip(range, rtl) : FilterLabels::all(rtl);
}

QString ContactStatementFilterLabels::dateChip(const DateRange &range, bool rtl)
{
    return FilterLabels::dateChip(range, rtl);
}

QString ContactStatementFilterLabels::amountSummary(const AmountRange &range, bool rtl)
{
    return FilterLabels::amountSummary(range, rtl);
}

QString ContactStatementFilterLabels::amountChip(const AmountRange &range)
{
    return FilterLabels::amountChip(range);
}

// Built on the first call and returned by reference afterwards. The keys also end the names of the
// sheet's date chips, as in "dateChip_last30", so renaming a key renames its chip.
const FilterDatePresets &ContactStatementFilterLabels::datePresets()
{
    using Period = FilterDatePresets::Period;
    // The statement offers no week; the start day is the shop's, as the orders' sheet has it.
    static const FilterDatePresets presets(
        {
            {u"all"_qs, Period::all, u"All time"_qs, u"الكل"_qs},
            {u"today"_qs, Period::today, u"Today"_qs, u"اليوم"_qs},
            {u"month"_qs, Period::month, u"Month"_qs, u"الشهر"_qs},
            {u"last30"_qs, Period::last30, u"Last 30"_qs, u"30 يوم"_qs},
        },
        Qt::Saturday);
    return presets;
}

std::vector<ContactStatementFilterLabels::Preset> ContactStatementFilterLabels::presets(bool rtl, const DateTime &now)
{
    return datePresets().presets(rtl, now);
}

QString ContactStatementFilterLabels::presetKey(const DateRange &range, const DateTime &now)
{
    return datePresets().matchingKey(range, now);
}

bool ContactStatementFilterLabels::isCustom(const DateRange &range, const DateTime &now)
{
    return datePresets().isCustomActive(range, now);
}
