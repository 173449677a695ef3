/*
 * Maps stored filter values to the words and colours that the filter sheet, its chips and saved
 * presets show. Known values are matched against fixed strings, and an unknown status or invoice
 * status is returned as stored, so it still shows as something. The two invoice functions and the
 * two sort functions differ in wording for the place they serve.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_filter_labels.h"

#include "features/orders/data/order_text.h"
#include "features/purchase_orders/data/purchase_order_filter_state.h"
#include "shared/filters/ui/filter_labels.h"

#include <QStringList>

namespace {
QString poWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

QString PurchaseOrderFilterLabels::status(const std::optional<QString> &status, bool rtl)
{
    if (!status)
        return FilterLabels::all(rtl);
    if (*status == u"draft")
        return poWord(rtl, u"Draft", u"مسودة");
    if (*status == u"approved")
        return poWord(rtl, u"Approved", u"معتمد");
    if (*status == u"received")
        return poWord(rtl, u"Received", u"مستلم");
    if (*status == u"cancelled")
        return poWord(rtl, u"Cancelled", u"ملغى");
    return *status;
}

// QColor::fromRgb ignores the alpha byte and gives an opaque colour. No status and an unknown one
// both give no colour, so callers have to handle an empty result.
std::optional<QColor> PurchaseOrderFilterLabels::statusColor(const std::optional<QString> &status)
{
    if (!status)
        return std::nullopt;
    if (*status == u"draft")
        return QColor::fromRgb(0xFFFFA000);
    if (*status == u"approved")
        return QColor::fromRgb(0xFF1976D2);
    if (*status == u"received")
        return QColor::fromRgb(0xFF388E3C);
    if (*status == u"cancelled")
        return QColor::fromRgb(0xFFD32F2F);
    return std::nullopt;
}

QString PurchaseOrderFilterLabels::invoiceStatus(const std::optional<QString> &status, bool rtl)
{
    if (!status)
        return FilterLabels::all(rtl);
    // Only "no" has a shorter word here; the other values share the words of invoiceChoice.
    if (*status == u"no")
        return poWord(rtl, u"None", u"بدون");
    return invoiceChoice(*status, rtl);
}

QString PurchaseOrderFilterLabels::invoiceChoice(const QString &status, bool rtl)
{
    if (status == u"no")
        return poWord(rtl, u"No invoice", u"بدون فاتورة");
    if (status == u"to_invoice")
        return poWord(rtl, u"To invoice", u"للفوترة");
    if (status == u"invoiced")
        return poWord(rtl, u"Invoiced", u"مفوتر");
    return status;
}

QString PurchaseOrderFilterLabels::sort(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return poWord(rtl, u"Highest", u"الأعلى");
    case AmountSort::asc:
        return poWord(rtl, u"Lowest", u"الأدنى");
    case AmountSort::none:
        break;
    }
    // Reached for none, and for a value outside the enum.
    return poWord(rtl, u"Date", u"تاريخ");
}

// The English words match those of sort; the Arabic ones for highest and lowest also name the
// amount.
QString PurchaseOrderFilterLabels::sortChoice(AmountSort sort, bool rtl)
{
    switch (sort) {
    case AmountSort::desc:
        return poWord(rtl, u"Highest", u"الأعلى مبلغاً");
    case AmountSort::asc:
        return poWord(rtl, u"Lowest", u"الأدنى مبلغاً");
    case AmountSort::none:
        break;
    }
    return poWord(rtl, u"Date", u"تاريخ");
}

QString PurchaseOrderFilterLabels::amount(const PurchaseOrdersFilterState &state, bool rtl)
{
    return FilterLabels::amountSummary(state.amountRange(), rtl, &OrderText::shortAmount);
}

// Status and invoice status go in as stored, not translated: a draft filter with an amount gives
// "draft · amount" in English. Picked ids and a typed name count as one part. The number, expected
// date, categories, brands, units, sync and sort add nothing, so a filter with just those gives an
// empty name.
QString PurchaseOrderFilterLabels::presetName(const PurchaseOrdersFilterState &state, bool rtl)
{
    QStringList parts;
    if (state.status())
        parts << *state.status();
    if (state.invoiceStatus())
        parts << *state.invoiceStatus();
    if (state.dateRange().isActive())
        parts << poWord(rtl, u"period", u"فترة");
    if (!state.supplierIds().isEmpty() || state.supplierName().isActive())
        parts << poWord(rtl, u"supplier", u"مورّد");
    if (!state.productIds().isEmpty() || state.productName().isActive())
        parts << poWord(rtl, u"product", u"مادة");
    if (state.amountRange().isActive())
        parts << poWord(rtl, u"amount", u"مبلغ");
    return parts.join(FilterLabels::separator);
}
