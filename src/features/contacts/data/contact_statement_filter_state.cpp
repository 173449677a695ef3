#include "features/contacts/data/contact_statement_filter_state.h"

#include "shared/filters/filter_change.h"
#include "shared/filters/filter_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using nlohmann::ordered_json;

// The keys of the statement's saved filter.
namespace StatementFilterKeys {
constexpr const char *kDateFrom = "date_from";
constexpr const char *kDateTo = "date_to";
constexpr const char *kAmountMin = "amount_min";
constexpr const char *kAmountMax = "amount_max";
constexpr const char *kTxnKind = "txn_kind";
constexpr const char *kPaymentStatus = "payment_status";
constexpr const char *kSort = "sort";
} // namespace StatementFilterKeys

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
    return int(m_dateRange.isActive()) + int(m_amountRange.isActive()) + int(isActive(m_sort)) +
           int(m_paymentStatus != PaymentStatus::any) + int(m_txnKind != VoucherTxnKind::any);
}

bool ContactStatementFilterState::matches(const StatementEntry &row) const
{
    if (!m_dateRange.contains(row.date))
        return false;
    // The amount the row's card shows: a refund the server reports books neither side, yet it
    // is shown, and so weighed, by its effect amount.
    if (!m_amountRange.contains(row.shownAmount()))
        return false;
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
    if (effect == u"payment")
        return VoucherTxnKind::payment;
    if (effect == u"refund")
        return VoucherTxnKind::refund;
    const QString t = voucherType.toUpper();
    const auto has = [&t](const char16_t *part) { return t.contains(QStringView(part)); };
    if (has(u"RETURN") || has(u"REFUND"))
        return VoucherTxnKind::refund;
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
    ordered_json map = ordered_json::object();
    m_dateRange.writeTo(map, StatementFilterKeys::kDateFrom, StatementFilterKeys::kDateTo);
    m_amountRange.writeTo(map, StatementFilterKeys::kAmountMin, StatementFilterKeys::kAmountMax);
    map[StatementFilterKeys::kTxnKind] = FilterEnum::name(m_txnKind);
    map[StatementFilterKeys::kPaymentStatus] = FilterEnum::name(m_paymentStatus);
    map[StatementFilterKeys::kSort] = FilterEnum::name(m_sort);
    return map;
}

QString ContactStatementFilterState::toJson() const
{
    return FilterJson::dump(toMap());
}

ContactStatementFilterState ContactStatementFilterState::fromJson(const QString &text)
{
    ContactStatementFilterState state;
    if (!FilterJson::read(text, [&state](const ordered_json &map) { state = fromMap(map); }))
        return empty();
    return state;
}

ContactStatementFilterState ContactStatementFilterState::fromMap(const ordered_json &map)
{
    ContactStatementFilterState s;
    s.m_dateRange = DateRange::readFrom(map, StatementFilterKeys::kDateFrom, StatementFilterKeys::kDateTo);
    s.m_amountRange = AmountRange::readFrom(map, StatementFilterKeys::kAmountMin, StatementFilterKeys::kAmountMax);
    s.m_txnKind = FilterEnum::fromJson<VoucherTxnKind>(FilterJson::field(map, StatementFilterKeys::kTxnKind));
    s.m_paymentStatus =
        FilterEnum::fromJson<PaymentStatus>(FilterJson::field(map, StatementFilterKeys::kPaymentStatus));
    s.m_sort = FilterEnum::fromJson<AmountSort>(FilterJson::field(map, StatementFilterKeys::kSort));
    return s;
}
