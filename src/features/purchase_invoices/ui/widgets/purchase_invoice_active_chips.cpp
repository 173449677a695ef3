/*
 * Turns the invoice filter into a row of chips and turns a tap on a chip into a new filter.
 * setFilter stores the filter and rebuilds, and currentChips reads that stored copy and gives
 * every chip a ready-made filter without its criterion. A tap or "clear all" only reports the next
 * filter through onChanged. The stored filter changes in setFilter alone, so the receiver must
 * pass the accepted filter back for the row to follow.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_active_chips.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_labels.h"
#include "products_table.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
using PiChipChanges = PurchaseInvoicesFilterState::Changes;

// The word is chosen by layout direction, not by a language setting. Both strings must end in a
// null character, as literals do, because no length is passed.
QString piChipWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// Three categories in English give "Categories (3)".
QString piChipCounted(bool rtl, const char16_t *en, const char16_t *ar, qsizetype count)
{
    return piChipWord(rtl, en, ar) + QStringLiteral(" (") + QString::number(count) + u')';
}
} // namespace

// An empty clock is replaced by DateTime::now, because calling an empty std::function in
// currentChips would throw. The rebuild belongs in this constructor: a virtual call made while the
// base is being constructed would not reach the currentChips of this class. It runs on a default
// filter until setFilter is called.
PurchaseInvoicesActiveChips::PurchaseInvoicesActiveChips(AppScope &scope, Clock clock, QWidget *parent)
    : FilterActiveChips({.labelMaxWidth = 210, .sideMargin = 14}, parent), m_scope(scope),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    setObjectName(QStringLiteral("purchaseInvoicesActiveChips"));
    rebuild();
}

void PurchaseInvoicesActiveChips::setFilter(const PurchaseInvoicesFilterState &filter)
{
    // The filter must be stored before the rebuild, since currentChips takes everything from
    // m_filter.
    m_filter = filter;
    rebuild();
}

// Leaves m_filter as it is, and does nothing while no onChanged is set.
void PurchaseInvoicesActiveChips::emitChanged(const PurchaseInvoicesFilterState &next)
{
    if (onChanged)
        onChanged(next);
}

void PurchaseInvoicesActiveChips::clearAll()
{
    emitChanged(PurchaseInvoicesFilterState::empty());
}

// The order of the checks below is the order of the chips. Each check pairs a criterion with the
// one change that empties it, so a new criterion needs both.
std::vector<FilterActiveChips::Chip> PurchaseInvoicesActiveChips::currentChips()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const PurchaseInvoicesFilterState &s = m_filter;
    std::vector<Chip> chips;
    if (s.isEmpty())
        return chips;
    // The next filter is worked out now and captured by value, so the tap does not depend on the
    // locals of this call. removal sets a single field: with a status and two brands set, the
    // status chip carries a filter that still has both brands.
    auto add = [&](const char *key, VIconData icon, const QString &text, const PiChipChanges &removal) {
        const PurchaseInvoicesFilterState next = s.copyWith(removal);
        chips.push_back({QString::fromLatin1(key), icon, text, [this, next] { emitChanged(next); }});
    };
    // Adds the space between word and condition itself, so its words come without one; the words
    // given to rangeChip bring their own colon and space.
    auto textChip = [&](const char16_t *en, const char16_t *ar, const TextFilter &filter) {
        return piChipWord(rtl, en, ar) + u' ' + FilterLabels::condition(filter, rtl);
    };
    auto rangeChip = [&](const char16_t *en, const char16_t *ar, const AmountRange &range) {
        return piChipWord(rtl, en, ar) + PurchaseInvoiceFilterLabels::chipRange(range);
    };
    // A single supplier or product shows its name once read; "…" while it is read or missing.
    auto named = [&](const char *key, const char *manyKey, VIconData one, VIconData many, const QStringList &ids,
                     const QString &table, const char16_t *en, const char16_t *ar, const char16_t *enMany,
                     const char16_t *arMany, const PiChipChanges &removal) {
        // One id gives a chip with a placeholder, and the lookup gets the same key and prefix as
        // that chip, so the two must stay equal. The name is read from the database table passed
        // in.
        if (ids.size() == 1) {
            const QString prefix = piChipWord(rtl, en, ar);
            add(key, one, prefix + QStringLiteral("…"), removal);
            lookUpName(m_scope.appDatabase(), table, ids.first(), QString::fromLatin1(key), prefix);
        } else {
            // Two or more ids are only counted, as in "Suppliers (2)", with no name lookup. An
            // empty list would end up here as a count of 0, which is why callers check for it
            // first.
            add(manyKey, many, piChipCounted(rtl, enMany, arMany, ids.size()), removal);
        }
    };

    // The status is an optional value, so it is removed through a flag of its own; the other
    // criteria are overwritten with their empty or neutral value.
    if (s.status())
        add("status", VIcons::check, PurchaseInvoiceFilterLabels::chipStatus(*s.status(), rtl), {.clearStatus = true});
    // The clock is read at each build with an active date range, so the label is worded against
    // the current time.
    if (s.dateRange().isActive())
        add("date", VIcons::calendar, PurchaseInvoiceFilterLabels::chipDate(s.dateRange(), rtl, m_clock()),
            {.dateRange = DateRange()});
    if (s.invoiceNumber().isActive())
        add("invoiceNumber", VIcons::barcode, textChip(u"Number", u"رقم", s.invoiceNumber()),
            {.invoiceNumber = TextFilter()});
    if (!s.supplierIds().isEmpty())
        named("supplier", "suppliers", VIcons::user, VIcons::user, s.supplierIds(), ContactsTable::sqlName(),
              u"Supplier: ", u"المورّد: ", u"Suppliers", u"موردون", {.supplierIds = QStringList()});
    // Separate from the picked supplier ids: both can be set at once, and then each has its own
    // chip and key. The product name and product ids work the same way.
    if (s.supplierName().isActive())
        add("supplierName", VIcons::search, textChip(u"Supplier", u"المورّد", s.supplierName()),
            {.supplierName = TextFilter()});
    if (!s.productIds().isEmpty())
        named("product", "products", VIcons::product, VIcons::inventory, s.productIds(), ProductsTable::sqlName(),
              u"Product: ", u"المادة: ", u"Products", u"مواد", {.productIds = QStringList()});
    if (s.productName().isActive())
        add("productName", VIcons::search, textChip(u"Product", u"المادة", s.productName()),
            {.productName = TextFilter()});
    if (s.productSellingPrice().isActive())
        add("sellPrice", VIcons::cash, rangeChip(u"Selling: ", u"سعر البيع: ", s.productSellingPrice()),
            {.productSellingPrice = AmountRange()});
    if (s.productPurchasePrice().isActive())
        add("buyPrice", VIcons::cart, rangeChip(u"Purchase: ", u"سعر الشراء: ", s.productPurchasePrice()),
            {.productPurchasePrice = AmountRange()});
    if (!s.categoryIds().isEmpty())
        add("categories", VIcons::folder, piChipCounted(rtl, u"Categories", u"تصنيفات", s.categoryIds().size()),
            {.categoryIds = QStringList()});
    if (!s.brandIds().isEmpty())
        add("brands", VIcons::brand, piChipCounted(rtl, u"Brands", u"علامات", s.brandIds().size()),
            {.brandIds = QStringList()});
    if (!s.unitIds().isEmpty())
        add("units", VIcons::ruler, piChipCounted(rtl, u"Units", u"وحدات", s.unitIds().size()),
            {.unitIds = QStringList()});
    // "any" means the criterion is off. Past this check, whatever is not "yes" is worded as "no";
    // the expiry flag below follows the same pattern.
    if (s.hasVariantsFlag() != TernaryFlag::any)
        add("variants", VIcons::filter,
            s.hasVariantsFlag() == TernaryFlag::yes ? piChipWord(rtl, u"Has variants", u"لها متغيرات")
                                                    : piChipWord(rtl, u"No variants", u"بدون متغيرات"),
            {.hasVariantsFlag = TernaryFlag::any});
    if (s.hasExpiryFlag() != TernaryFlag::any)
        add("expiry", VIcons::calendar,
            s.hasExpiryFlag() == TernaryFlag::yes ? piChipWord(rtl, u"Has expiry", u"لها صلاحية")
                                                  : piChipWord(rtl, u"No expiry", u"بدون صلاحية"),
            {.hasExpiryFlag = TernaryFlag::any});
    // Past this check, any flag other than low is shown as high stock with the up arrow.
    if (s.stockFlag() != StockFlag::any)
        add("stock", s.stockFlag() == StockFlag::low ? VIcons::arrowDown : VIcons::arrowUp,
            s.stockFlag() == StockFlag::low ? piChipWord(rtl, u"Low stock", u"مخزون منخفض")
                                            : piChipWord(rtl, u"High stock", u"مخزون عالي"),
            {.stockFlag = StockFlag::any});
    if (s.productQuantityRange().isActive())
        add("quantity", VIcons::inventory, rangeChip(u"Qty: ", u"الكمية: ", s.productQuantityRange()),
            {.productQuantityRange = AmountRange()});
    if (s.amountRange().isActive())
        add("amount", VIcons::cash, rangeChip(u"Amount: ", u"المبلغ: ", s.amountRange()),
            {.amountRange = AmountRange()});
    // A chosen sort order counts as a criterion too, and removing its chip returns it to none.
    if (s.sort() != AmountSort::none)
        add("sort", s.sort() == AmountSort::asc ? VIcons::arrowUp : VIcons::arrowDown,
            PurchaseInvoiceFilterLabels::sortChoice(s.sort(), rtl), {.sort = AmountSort::none});
    return chips;
}
