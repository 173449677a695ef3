/*
 * Turns the current dues filter into removable chips and reports what the filter would be without
 * the part a chip stands for. setFilter() stores a filter and rebuilds the row, and currentChips()
 * gives each chip a ready copy of the filter to send. A click goes through emitChanged() to the
 * owner and leaves m_filter alone, so the row changes when the owner calls setFilter() again.
 */
#include "features/supplier_payments/ui/widgets/supplier_dues_active_chips.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_labels.h"

namespace {
using DuesChipChanges = SupplierDuesFilterState::Changes;

QString duesChipWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

SupplierDuesActiveChips::SupplierDuesActiveChips(AppScope &scope, QWidget *parent)
    : FilterActiveChips({.labelMaxWidth = 200, .sideMargin = 12}, parent), m_scope(scope)
{
    setObjectName(QStringLiteral("supplierDuesActiveChips"));
    // Done in this body because a virtual call made while the base constructor runs would not
    // reach this class's currentChips().
    rebuild();
}

void SupplierDuesActiveChips::setFilter(const SupplierDuesFilterState &filter)
{
    // Stored before the rebuild, since currentChips() reads m_filter. onChanged is not called
    // here, so its handler can call setFilter() without starting a loop.
    m_filter = filter;
    rebuild();
}

void SupplierDuesActiveChips::emitChanged(const SupplierDuesFilterState &next)
{
    // An empty std::function throws when called, so a row without a handler ignores the click.
    if (onChanged)
        onChanged(next);
}

void SupplierDuesActiveChips::clearAll()
{
    emitChanged(SupplierDuesFilterState::empty());
}

std::vector<FilterActiveChips::Chip> SupplierDuesActiveChips::currentChips()
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierDuesFilterState &s = m_filter;
    std::vector<Chip> chips;
    // The copy is made now and captured by value, because removal may be a temporary that is gone
    // by the time of the click. With suppliers and a sort set, the sort chip's copy keeps the
    // suppliers and has sort none.
    auto add = [&](const char *key, VIconData icon, const QString &text, const DuesChipChanges &removal) {
        const SupplierDuesFilterState next = s.copyWith(removal);
        chips.push_back({QString::fromLatin1(key), icon, text, [this, next] { emitChanged(next); }});
    };
    if (s.supplierIds().size() == 1) {
        const QString prefix = duesChipWord(rtl, u"Supplier: ", u"المورّد: ");
        // "…" stays while the name is read, and when no row has that id.
        add("supplier", VIcons::user, prefix + QStringLiteral("…"), {.supplierIds = QStringList()});
        // The id is looked up under the key the chip was just added with, and the prefix goes
        // along for the finished label.
        lookUpName(m_scope.appDatabase(), ContactsTable::sqlName(), s.supplierIds().first(), u"supplier"_qs, prefix);
    } else if (s.supplierIds().size() > 1) {
        // Three ids give one chip, "Suppliers (3)", and removing it drops all three.
        add("suppliers", VIcons::user,
            duesChipWord(rtl, u"Suppliers (", u"موردون (") + QString::number(s.supplierIds().size()) + u')',
            {.supplierIds = QStringList()});
    }
    // Separate from the picked ids, so a filter with both shows two chips.
    if (s.supplierName().isActive())
        add("supplierName", VIcons::search,
            duesChipWord(rtl, u"Supplier ", u"المورّد ") + FilterLabels::condition(s.supplierName(), rtl),
            {.supplierName = TextFilter()});
    if (s.balanceStatus() != BalanceStatus::any)
        add("balance", VIcons::bank, SupplierDuesFilterLabels::balanceChoice(s.balanceStatus(), rtl),
            {.balanceStatus = BalanceStatus::any});
    if (s.outstandingRange().isActive())
        add("outstanding", VIcons::cash,
            duesChipWord(rtl, u"Outstanding: ", u"المستحق: ") + FilterLabels::amountChip(s.outstandingRange()),
            {.outstandingRange = AmountRange()});
    if (s.sort() != AmountSort::none)
        add("sort", s.sort() == AmountSort::desc ? VIcons::arrowDown : VIcons::arrowUp,
            SupplierDuesFilterLabels::sortSummary(s.sort(), rtl), {.sort = AmountSort::none});
    return chips;
}
