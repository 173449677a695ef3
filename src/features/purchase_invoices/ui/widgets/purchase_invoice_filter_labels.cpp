/*
 * Turns purchase invoice filter values into short Arabic or English text, and statuses into
 * colours. The functions keep no filter state: the caller passes the layout direction and, for
 * dates, the current time. Statuses travel as stored strings such as partial_paid, so the words,
 * the colours and the offered list must match on the same strings. General date and amount
 * formatting is handed on to FilterLabels.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_labels.h"

#include "features/orders/data/order_text.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "shared/filters/ui/filter_labels.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

namespace {
QString piFilterWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// Drops the time of day in the machine's local zone, so 00:00 and 23:59 of one local day compare
// equal.
QDate piFilterLocalDay(const DateTime &instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toMSecs()).date();
}
} // namespace

QString PurchaseInvoiceFilterLabels::status(const std::optional<QString> &status, bool rtl)
{
    if (!status)
        return FilterLabels::all(rtl);
    // Caught before the hand-over to chipStatus() because the Arabic here is a shorter form; the
    // other statuses read the same in both.
    if (*status == u"partial_paid")
        return piFilterWord(rtl, u"Partial", u"جزئي");
    return chipStatus(*status, rtl);
}

QString PurchaseInvoiceFilterLabels::chipStatus(const QString &status, bool rtl)
{
    if (status == u"draft")
        return piFilterWord(rtl, u"Draft", u"مسودة");
    if (status == u"approved")
        return piFilterWord(rtl, u"Approved", u"معتمدة");
    if (status == u"partial_paid")
        return piFilterWord(rtl, u"Partial", u"مدفوعة جزئياً");
    if (status == u"paid")
        return piFilterWord(rtl, u"Paid", u"مدفوعة");
    if (status == u"overdue")
        return piFilterWord(rtl, u"Overdue", u"متأخرة");
    if (status == u"cancelled")
        return piFilterWord(rtl, u"Cancelled", u"ملغاة");
    // A status with no branch above shows its stored string rather than an empty chip.
    return status;
}

std::optional<QColor> PurchaseInvoiceFilterLabels::statusColor(const std::optional<QString> &status)
{
    if (!status)
        return std::nullopt;
    if (*status == u"draft")
        return QColor::fromRgb(0xFFFFA000);
    if (*status == u"approved")
        return QColor::fromRgb(0xFF1976D2);
    if (*status == u"partial_paid")
        return QColor::fromRgb(0xFFF57C00);
    if (*status == u"paid")
        return QColor::fromRgb(0xFF388E3C);
    if (*status == u"overdue")
        return QColor::fromRgb(0xFFD32F2F);
    if (*status == u"cancelled")
        return QColor::fromRgb(0xFF757575);
    return std::nullopt;
}

const QStringList &PurchaseInvoiceFilterLabels::offeredStatuses()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. A value added here also needs a branch in chipStatus() and statusColor(), or
    // its chip shows the raw string without a dot.
    static const QStringList statuses{u"draft"_qs, u"approved"_qs, u"partial_paid"_qs,
                                      u"paid"_qs,  u"overdue"_qs,  u"cancelled"_qs};
    return statuses;
}

QString PurchaseInvoiceFilterLabels::sort(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return piFilterWord(rtl, u"Highest", u"الأعلى");
    case AmountSort::asc:
        return piFilterWord(rtl, u"Lowest", u"الأدنى");
    case AmountSort::none:
        break;
    }
    return piFilterWord(rtl, u"Newest", u"الأحدث");
}

QString PurchaseInvoiceFilterLabels::sortChoice(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return piFilterWord(rtl, u"Highest", u"الأعلى مبلغاً");
    case AmountSort::asc:
        return piFilterWord(rtl, u"Lowest", u"الأدنى مبلغاً");
    case AmountSort::none:
        break;
    }
    return piFilterWord(rtl, u"Newest", u"الأحدث");
}

QString PurchaseInvoiceFilterLabels::chipDate(const DateRange &range, bool rtl, const DateTime &now)
{
    if (!range.start() || !range.end())
        return piFilterWord(rtl, u"Custom range", u"فترة مخصّصة");
    const QDate today = piFilterLocalDay(now);
    const QDate start = piFilterLocalDay(*range.start());
    const QDate end = piFilterLocalDay(*range.end());
    if (start == today && end == today)
        return piFilterWord(rtl, u"Today", u"اليوم");
    const QDate first(today.year(), today.month(), 1);
    // The last day is the next month's first day less one: in February 2024, 1 February becomes 1
    // March, then 29 February. December rolls into January of the next year in the same way.
    if (start == first && end == first.addMonths(1).addDays(-1))
        return piFilterWord(rtl, u"This month", u"هذا الشهر");
    return FilterLabels::dateChip(range, rtl);
}

QString PurchaseInvoiceFilterLabels::chipRange(const AmountRange &range)
{
    return FilterLabels::amountChip(range);
}

QString PurchaseInvoiceFilterLabels::amount(const AmountRange &range, bool rtl)
{
    return FilterLabels::amountSummary(range, rtl, &OrderText::shortAmount);
}

QString PurchaseInvoiceFilterLabels::presetName(const PurchaseInvoicesFilterState &state, bool rtl)
{
    QStringList parts;
    // The status goes in untranslated even when rtl is true, while the other parts follow the
    // layout. Status paid with an active date range gives "paid · period" in English. Sort, price
    // or stock settings add nothing, so a state with just those gives an empty name.
    if (state.status())
        parts << *state.status();
    if (state.dateRange().isActive())
        parts << piFilterWord(rtl, u"period", u"فترة");
    if (!state.supplierIds().isEmpty() || state.supplierName().isActive())
        parts << piFilterWord(rtl, u"supplier", u"مورّد");
    if (!state.productIds().isEmpty() || state.productName().isActive())
        parts << piFilterWord(rtl, u"product", u"مادة");
    if (state.amountRange().isActive())
        parts << piFilterWord(rtl, u"amount", u"مبلغ");
    if (state.invoiceNumber().isActive())
        parts << piFilterWord(rtl, u"number", u"رقم");
    return parts.join(FilterLabels::separator);
}
