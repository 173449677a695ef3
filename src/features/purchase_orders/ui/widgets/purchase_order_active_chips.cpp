/*
 * Turns the set parts of a purchase order filter into removable chips. setFilter stores the filter
 * and rebuilds the row; currentChips then goes through the filter part by part and gives each chip
 * a callback holding a ready copy of the filter without that part. A removal only reports that
 * copy through onChanged, and m_filter stays as it was until the owner calls setFilter. The name
 * of a single supplier or product is looked up in the database after its chip is made.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_active_chips.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/purchase_orders/ui/widgets/purchase_order_filter_labels.h"
#include "products_table.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
using Changes = PurchaseOrdersFilterState::Changes;

QString poChipWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// The count follows the word in brackets in both languages: three brands give "Brands (3)".
QString poCounted(bool rtl, const char16_t *en, const char16_t *ar, qsizetype count)
{
    return poChipWord(rtl, en, ar) + QStringLiteral(" (") + QString::number(count) + u')';
}
} // namespace

// Builds the row from the default filter. rebuild is called here because a virtual call made in
// the base constructor would not reach this class's currentChips.
PurchaseOrdersActiveChips::PurchaseOrdersActiveChips(AppScope &scope, QWidget *parent)
    : FilterActiveChips({.labelMaxWidth = 200, .sideMargin = 12}, parent), m_scope(scope)
{
    setObjectName(QStringLiteral("purchaseOrdersActiveChips"));
    rebuild();
}

void PurchaseOrdersActiveChips::setFilter(const PurchaseOrdersFilterState &filter)
{
    m_filter = filter;
    rebuild();
}

void PurchaseOrdersActiveChips::emitChanged(const PurchaseOrdersFilterState &next)
{
    // onChanged may be unset, and calling an empty std::function throws std::bad_function_call.
    if (onChanged)
        onChanged(next);
}

void PurchaseOrdersActiveChips::clearAll()
{
    emitChanged(PurchaseOrdersFilterState::empty());
}

// The order of the checks is the order of the chips. A part that is not set adds nothing, so an
// empty filter gives an empty list.
std::vector<FilterActiveChips::Chip> PurchaseOrdersActiveChips::currentChips()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const PurchaseOrdersFilterState &s = m_filter;
    std::vector<Chip> chips;
    auto add = [&](const char *key, VIconData icon, const QString &text, const Changes &removal) {
        // The copy is made now and captured by value, since the callback runs after this function
        // has returned. It drops just the one part: with a status and an amount set, the status
        // chip's copy still holds the amount.
        const PurchaseOrdersFilterState next = s.copyWith(removal);
        chips.push_back({QString::fromLatin1(key), icon, text, [this, next] { emitChanged(next); }});
    };
    auto textChip = [&](const char16_t *en, const char16_t *ar, const TextFilter &filter) {
        return poChipWord(rtl, en, ar) + u' ' + FilterLabels::condition(filter, rtl);
    };
    // A single supplier or product shows its name once read.
    auto named = [&](const char *key, const char *manyKey, VIconData one, VIconData many, const QStringList &ids,
                     const QString &table, const char16_t *en, const char16_t *ar, const char16_t *enMany,
                     const char16_t *arMany, const Changes &removal) {
        // One id gives "Supplier: …" under the single key; three ids give "Suppliers (3)" under
        // the plural key, with no name to read.
        if (ids.size() == 1) {
            const QString prefix = poChipWord(rtl, en, ar);
            add(key, one, prefix + QStringLiteral("…"), removal);
            // "…" stays while the name is read, and when no row has that id.
            lookUpName(m_scope.appDatabase(), table, ids.first(), QString::fromLatin1(key), prefix);
        } else {
            add(manyKey, many, poCounted(rtl, enMany, arMany, ids.size()), removal);
        }
    };

    if (s.poNumber().isActive())
        add("poNumber", VIcons::barcode, textChip(u"Number", u"رقم", s.poNumber()), {.poNumber = TextFilter()});
    // Status and invoice status are optional values, so they are removed through a clear flag; the
    // other parts are removed by giving them their unset value.
    if (s.status())
        add("status", VIcons::check, PurchaseOrderFilterLabels::status(s.status(), rtl), {.clearStatus = true});
    if (s.invoiceStatus())
        add("invoiceStatus", VIcons::invoice, PurchaseOrderFilterLabels::invoiceChoice(*s.invoiceStatus(), rtl),
            {.clearInvoiceStatus = true});
    if (s.dateRange().isActive())
        add("date", VIcons::calendar, FilterLabels::dateChip(s.dateRange(), rtl), {.dateRange = DateRange()});
    if (s.expectedDateRange().isActive())
        add("expectedDate", VIcons::clock,
            poChipWord(rtl, u"Delivery: ", u"توريد: ") + FilterLabels::dateChip(s.expectedDateRange(), rtl),
            {.expectedDateRange = DateRange()});
    if (!s.supplierIds().isEmpty())
        named("supplier", "suppliers", VIcons::user, VIcons::user, s.supplierIds(), ContactsTable::sqlName(),
              u"Supplier: ", u"المورّد: ", u"Suppliers", u"موردون", {.supplierIds = QStringList()});
    // Picked ids and a typed name are separate parts, so both chips can show at once.
    if (s.supplierName().isActive())
        add("supplierName", VIcons::search, textChip(u"Supplier", u"المورّد", s.supplierName()),
            {.supplierName = TextFilter()});
    if (!s.productIds().isEmpty())
        named("product", "products", VIcons::product, VIcons::inventory, s.productIds(), ProductsTable::sqlName(),
              u"Product: ", u"المادة: ", u"Products", u"مواد", {.productIds = QStringList()});
    if (s.productName().isActive())
        add("productName", VIcons::search, textChip(u"Product", u"المادة", s.productName()),
            {.productName = TextFilter()});
    if (!s.categoryIds().isEmpty())
        add("categories", VIcons::menu, poCounted(rtl, u"Categories", u"تصنيفات", s.categoryIds().size()),
            {.categoryIds = QStringList()});
    if (!s.brandIds().isEmpty())
        add("brands", VIcons::shield, poCounted(rtl, u"Brands", u"علامات", s.brandIds().size()),
            {.brandIds = QStringList()});
    if (!s.unitIds().isEmpty())
        add("units", VIcons::grip, poCounted(rtl, u"Units", u"وحدات", s.unitIds().size()), {.unitIds = QStringList()});
    if (s.amountRange().isActive())
        add("amount", VIcons::cash,
            poChipWord(rtl, u"Amount: ", u"المبلغ: ") + FilterLabels::amountChip(s.amountRange()),
            {.amountRange = AmountRange()});
    if (s.syncFlag() != TernaryFlag::any)
        add("sync", VIcons::sync, FilterLabels::sync(s.syncFlag(), rtl), {.syncFlag = TernaryFlag::any});
    if (s.sort() != AmountSort::none)
        add("sort", s.sort() == AmountSort::desc ? VIcons::arrowDown : VIcons::arrowUp,
            PurchaseOrderFilterLabels::sortChoice(s.sort(), rtl), {.sort = AmountSort::none});
    return chips;
}
