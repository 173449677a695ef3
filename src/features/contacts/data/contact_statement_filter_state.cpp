/*
 * Decides which rows of a contact's statement are shown and in what order, and turns that choice
 * into saved JSON and back. A single static codec table ties the saved keys to the members, and
 * counting, writing and reading all go through it, so a new field has to be added there as well as
 * to copyWith. Filtering tests a row's date, shown amount and kind, then sorts what is left by
 * amount when asked. The kind is worked out from the row's effect and voucher type during
 * filtering.
 */
#include "features/contacts/data/contact_statement_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_codec.h"

#include <algorithm>

using nlohmann::ordered_json;

// The table is built on the first call and shared afterwards. Both date keys are in group 0 and
// both amount keys in group 1, so seven keys give at most five active groups.
const FilterCodec<ContactStatementFilterState> &ContactStatementFilterState::codec()
{
    using Codec = FilterCodec<ContactStatementFilterState>;
    using S = ContactStatementFilterState;
    // The keys of the statement's saved filter, in the order they are written; each field is a
    // group of its own.
    static const Codec table({
        Codec::date("date_from", "date_to", &S::m_dateRange, 0),
        Codec::amount("amount_min", "amount_max", &S::m_amountRange, 1),
        Codec::enumeration("txn_kind", &S::m_txnKind, 2),
        Codec::enumeration("payment_status", &S::m_paymentStatus, 3),
        Codec::enumeration("sort", &S::m_sort, 4),
    });
    return table;
}

const ContactStatementFilterState &ContactStatementFilterState::empty()
{
    static const ContactStatementFilterState state;
    return state;
}

ContactStatementFilterState ContactStatementFilterState::copyWith(const Changes &changes) const
{
    ContactStatementFilterState next = *this;
    FilterChange::take(next.m_dateRange, changes.dateRange);
    FilterChange::take(next.m_amountRange, changes.amountRange);
    FilterChange::take(next.m_txnKind, changes.txnKind);
    FilterChange::take(next.m_paymentStatus, changes.paymentStatus);
    FilterChange::take(next.m_sort, changes.sort);
    return next;
}

int ContactStatementFilterState::activeCount() const
{
    return codec().activeCount(*this);
}

bool ContactStatementFilterState::matches(const StatementEntry &row) const
{
    if (!m_dateRange.contains(row.date))
        return false;
    // The amount the row's card shows: a refund the server reports books neither side, yet it
    // is shown, and so weighed, by its effect amount.
    if (!m_amountRange.contains(row.shownAmount()))
        return false;
    // The test for any has to come first: classifyType never returns any, so a plain comparison
    // would reject every row of an unfiltered statement.
    return m_txnKind == VoucherTxnKind::any || classifyType(row.voucherType, row.effect) == m_txnKind;
}

std::vector<StatementEntry> ContactStatementFilterState::apply(const std::vector<StatementEntry> &rows) const
{
    // The rows are ordered by reference and copied once, so no row is moved around while sorting.
    std::vector<const StatementEntry *> kept;
    kept.reserve(rows.size());
    for (const StatementEntry &row : rows)
        if (matches(row))
            kept.push_back(&row);
    // Stable sorting keeps rows of equal amount in statement order in both directions: amounts 5,
    // 9, 5 sorted descending give 9, the first 5, then the second 5.
    if (m_sort == AmountSort::desc)
        std::stable_sort(kept.begin(), kept.end(), [](const StatementEntry *a, const StatementEntry *b) {
            return a->shownAmount() > b->shownAmount();
        });
    else if (m_sort == AmountSort::asc)
        std::stable_sort(kept.begin(), kept.end(), [](const StatementEntry *a, const StatementEntry *b) {
            return a->shownAmount() < b->shownAmount();
        });
    std::vector<StatementEntry> shown;
    shown.reserve(kept.size());
    for (const StatementEntry *row : kept)
        shown.push_back(*row);
    return shown;
}

VoucherTxnKind ContactStatementFilterState::classifyType(const QString &voucherType,
                                                         const std::optional<QString> &effect)
{
    // An empty optional never equals a text, so a row without an effect, or with one such as
    // "invoice", goes on to its voucher type.
    if (effect == u"payment")
        return VoucherTxnKind::payment;
    if (effect == u"refund")
        return VoucherTxnKind::refund;
    const QString t = voucherType.toUpper();
    const auto has = [&t](const char16_t *part) { return t.contains(QStringView(part)); };
    // Tested before the sales words because a type can hold both: SALES_RETURN contains SALES and
    // would otherwise count as an invoice.
    if (has(u"RETURN") || has(u"REFUND"))
        return VoucherTxnKind::refund;
    // The two-letter codes must match the whole type; looked for as a part, RV would also be found
    // in SERVICE_INVOICE.
    if (t == u"RV" || t == u"PV" || t == u"CV" || has(u"PAY"))
        return VoucherTxnKind::payment;
    if (has(u"INVOICE") || t == u"SALE" || has(u"SALES"))
        return VoucherTxnKind::invoice;
    if (t == u"JV" || has(u"JOURNAL"))
        return VoucherTxnKind::journal;
    return VoucherTxnKind::invoice;
}

ordered_json ContactStatementFilterState::toMap() const
{
    return codec().toMap(*this);
}

QString ContactStatementFilterState::toJson() const
{
    return codec().toJson(*this);
}

ContactStatementFilterState ContactStatementFilterState::fromJson(const QString &text)
{
    return codec().fromJson(text);
}

ContactStatementFilterState ContactStatementFilterState::fromMap(const ordered_json &map)
{
    return codec().fromMap(map);
}
