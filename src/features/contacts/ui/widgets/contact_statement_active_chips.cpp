/*
 * Shows the set parts of a statement filter as chips and reports what the filter would be without
 * one of them. Data runs in a circle: setFilter stores a filter and rebuilds the chips, a removed
 * chip passes a new filter to the change action, and the owner is expected to give the accepted
 * one back through setFilter. The chips never alter m_filter themselves.
 */
#include "features/contacts/ui/widgets/contact_statement_active_chips.h"

#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"
#include "shared/extensions/context_helpers.h"

ContactStatementActiveChips::ContactStatementActiveChips(Change onChange, QWidget *parent)
    : FilterActiveChips({.labelMaxWidth = 180, .sideMargin = 16}, parent), m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("contactStatementActiveChips"));
    // currentChips is virtual and reaches this class only once the base is constructed, so the
    // first build is made here.
    rebuild();
}

void ContactStatementActiveChips::setFilter(const ContactStatementFilterState &filter)
{
    // An equal filter keeps the present chips and saves the rebuild.
    if (filter == m_filter)
        return;
    m_filter = filter;
    rebuild();
}

void ContactStatementActiveChips::change(const ContactStatementFilterState &next)
{
    if (m_onChange)
        m_onChange(next);
}

void ContactStatementActiveChips::clearAll()
{
    change(ContactStatementFilterState::empty());
}

std::vector<FilterActiveChips::Chip> ContactStatementActiveChips::currentChips()
{
    using Labels = ContactStatementFilterLabels;
    const bool rtl = ResponsiveContext::isRtl(this);
    const ContactStatementFilterState &f = m_filter;
    std::vector<Chip> chips;
    const auto add = [&](const QString &key, VIconData icon, const QString &text,
                         ContactStatementFilterState::Changes removal) {
        // The filter without this part is worked out now and stored in the chip's action. With a
        // date range and a sort set, the date chip carries a filter holding the sort alone. This
        // stays right because each change of m_filter rebuilds all the chips.
        chips.push_back({key, icon, text, [this, next = f.copyWith(removal)] { change(next); }});
    };
    if (f.dateRange().isActive())
        add(u"date"_qs, VIcons::calendar, Labels::dateChip(f.dateRange(), rtl), {.dateRange = DateRange()});
    if (f.amountRange().isActive())
        add(u"amount"_qs, VIcons::cash, Labels::amountChip(f.amountRange()), {.amountRange = AmountRange()});
    if (f.txnKind() != VoucherTxnKind::any)
        add(u"kind"_qs, VIcons::report, Labels::kind(f.txnKind(), Labels::Place::chip, rtl),
            {.txnKind = VoucherTxnKind::any});
    if (f.paymentStatus() != PaymentStatus::any)
        add(u"status"_qs, VIcons::check, Labels::status(f.paymentStatus(), Labels::Place::chip, rtl),
            {.paymentStatus = PaymentStatus::any});
    if (f.sort() != AmountSort::none)
        add(u"sort"_qs, VIcons::exchange, Labels::sort(f.sort(), rtl), {.sort = AmountSort::none});
    return chips;
}
