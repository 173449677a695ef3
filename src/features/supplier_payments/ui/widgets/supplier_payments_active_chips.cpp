/*
 * Turns the parts of the current filter that are set into chips, each holding its text and a ready
 * copy of the filter without that part. A removal travels one way: the chip calls emitChanged(),
 * which calls onChanged and leaves m_filter alone. The stored filter changes only when the owner
 * passes the accepted one to setFilter(), which also rebuilds the row.
 */
#include "features/supplier_payments/ui/widgets/supplier_payments_active_chips.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/supplier_payments/ui/widgets/supplier_payment_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
using SpChipChanges = SupplierPaymentsFilterState::Changes;

QString spChipWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

// Rebuilds in this constructor's body, when m_scope and m_filter are ready and virtual calls
// already reach this class's overrides. The scope is held by reference and must outlive the row.
SupplierPaymentsActiveChips::SupplierPaymentsActiveChips(AppScope &scope, QWidget *parent)
    : FilterActiveChips({.labelMaxWidth = 200, .sideMargin = 12}, parent), m_scope(scope)
{
    setObjectName(QStringLiteral("supplierPaymentsActiveChips"));
    rebuild();
}

void SupplierPaymentsActiveChips::setFilter(const SupplierPaymentsFilterState &filter)
{
    m_filter = filter;
    rebuild();
}

void SupplierPaymentsActiveChips::emitChanged(const SupplierPaymentsFilterState &next)
{
    // Without a handler a removal does nothing.
    if (onChanged)
        onChanged(next);
}

void SupplierPaymentsActiveChips::clearAll()
{
    emitChanged(SupplierPaymentsFilterState::empty());
}

std::vector<FilterActiveChips::Chip> SupplierPaymentsActiveChips::currentChips()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierPaymentsFilterState &s = m_filter;
    std::vector<Chip> chips;
    auto add = [&](const char *key, VIconData icon, const QString &text, const SpChipChanges &removal) {
        // Made now and captured by value, because the chip's callback runs after this function's
        // locals are gone.
        const SupplierPaymentsFilterState next = s.copyWith(removal);
        chips.push_back({QString::fromLatin1(key), icon, text, [this, next] { emitChanged(next); }});
    };
    auto textChip = [&](const char16_t *en, const char16_t *ar, const TextFilter &filter) {
        return spChipWord(rtl, en, ar) + FilterLabels::condition(filter, rtl);
    };

    if (s.number().isActive())
        add("number", VIcons::invoice, textChip(u"# ", u"رقم ", s.number()), {.number = TextFilter()});
    if (s.dateRange().isActive())
        add("date", VIcons::calendar, FilterLabels::dateChip(s.dateRange(), rtl), {.dateRange = DateRange()});
    // A single id needs a database lookup for its name; several show only their count, so three
    // give "Suppliers (3)" with no lookup.
    if (s.supplierIds().size() == 1) {
        const QString prefix = spChipWord(rtl, u"Supplier: ", u"المورّد: ");
        // "…" stays while the name is read, and when no row has that id.
        add("supplier", VIcons::user, prefix + QStringLiteral("…"), {.supplierIds = QStringList()});
        lookUpName(m_scope.appDatabase(), ContactsTable::sqlName(), s.supplierIds().first(), u"supplier"_qs, prefix);
    } else if (s.supplierIds().size() > 1) {
        add("suppliers", VIcons::user,
            spChipWord(rtl, u"Suppliers (", u"موردون (") + QString::number(s.supplierIds().size()) + u')',
            {.supplierIds = QStringList()});
    }
    // Tested apart from the picked ids, so a name condition and a picked supplier can each have a
    // chip, removed one at a time.
    if (s.supplierName().isActive())
        add("supplierName", VIcons::search, textChip(u"Supplier ", u"المورّد ", s.supplierName()),
            {.supplierName = TextFilter()});
    if (!s.paymentMethods().isEmpty())
        add("methods", VIcons::cash, SupplierPaymentFilterLabels::methods(s.paymentMethods(), rtl),
            {.paymentMethods = QStringList()});
    // The test for any is needed because linkChip() would word it as Prepayment; syncChip() needs
    // the same test below.
    if (s.linkFlag() != TernaryFlag::any)
        add("link", VIcons::invoice, SupplierPaymentFilterLabels::linkChip(s.linkFlag(), rtl),
            {.linkFlag = TernaryFlag::any});
    if (s.syncFlag() != TernaryFlag::any)
        add("sync", VIcons::sync, SupplierPaymentFilterLabels::syncChip(s.syncFlag(), rtl),
            {.syncFlag = TernaryFlag::any});
    if (s.amountRange().isActive())
        add("amount", VIcons::bank,
            spChipWord(rtl, u"Amount: ", u"المبلغ: ") + FilterLabels::amountChip(s.amountRange()),
            {.amountRange = AmountRange()});
    if (s.sort() != AmountSort::none)
        add("sort", s.sort() == AmountSort::desc ? VIcons::arrowDown : VIcons::arrowUp,
            SupplierPaymentFilterLabels::sort(s.sort(), rtl), {.sort = AmountSort::none});
    return chips;
}
