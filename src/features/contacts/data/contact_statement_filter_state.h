#pragma once

#include "features/contacts/data/statement_entry.h"
#include "shared/filters/amount_range.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/date_range.h"
#include "shared/filters/filter_enum.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

template <class State> class FilterCodec;

// The kind of document a statement row stands for. Stored by name.
enum class VoucherTxnKind { any, invoice, payment, refund, journal };

template <> struct FilterEnumNames<VoucherTxnKind>
{
    static constexpr const char *typeName = "VoucherTxnKind";
    static constexpr std::array<const char *, 5> names = {"any", "invoice", "payment", "refund", "journal"};
};

// A payment state the statement filter keeps, counts, shows and saves. Stored by name.
enum class PaymentStatus { any, paid, partial, unpaid };

template <> struct FilterEnumNames<PaymentStatus>
{
    static constexpr const char *typeName = "PaymentStatus";
    static constexpr std::array<const char *, 4> names = {"any", "paid", "partial", "unpaid"};
};

// Which rows of a contact's statement are shown and in which order; immutable, changed through
// copyWith. Its JSON text is the saved-filter JSON of the screen key "contact_statement": seven
// keys in a fixed order, so the same filter always gives the same text.
class ContactStatementFilterState
{
public:
    struct Changes
    {
        std::optional<DateRange> dateRange{};
        std::optional<AmountRange> amountRange{};
        std::optional<VoucherTxnKind> txnKind{};
        std::optional<PaymentStatus> paymentStatus{};
        std::optional<AmountSort> sort{};
    };

    ContactStatementFilterState() = default;
    // The empty filter, every contact's filter until one is applied.
    static const ContactStatementFilterState &empty();

    ContactStatementFilterState copyWith(const Changes &changes) const;

    const DateRange &dateRange() const { return m_dateRange; }
    const AmountRange &amountRange() const { return m_amountRange; }
    VoucherTxnKind txnKind() const { return m_txnKind; }
    PaymentStatus paymentStatus() const { return m_paymentStatus; }
    AmountSort sort() const { return m_sort; }

    // The groups set, 0 to 5: date, amount, sort, payment status, kind.
    int activeCount() const;
    bool isEmpty() const { return activeCount() == 0; }

    // Within the dates (both inclusive), the amount bounds and the kind. A row carries no payment
    // state, so the payment status narrows nothing.
    bool matches(const StatementEntry &row) const;
    // The rows that match, in statement order, or ordered by amount as the sort says.
    std::vector<StatementEntry> apply(const std::vector<StatementEntry> &rows) const;
    // The kind of a row (never any): the server's effect first, then its voucher type.
    static VoucherTxnKind classifyType(const QString &voucherType, const std::optional<QString> &effect = {});

    nlohmann::ordered_json toMap() const;
    QString toJson() const;
    // Stored text is never trusted: empty, malformed or non-object text gives the empty filter;
    // a value of another kind gives its key's empty value.
    static ContactStatementFilterState fromJson(const QString &text);
    static ContactStatementFilterState fromMap(const nlohmann::ordered_json &map);

    bool operator==(const ContactStatementFilterState &) const = default;

private:
    static const FilterCodec<ContactStatementFilterState> &codec();

    DateRange m_dateRange;
    AmountRange m_amountRange;
    VoucherTxnKind m_txnKind = VoucherTxnKind::any;
    PaymentStatus m_paymentStatus = PaymentStatus::any;
    AmountSort m_sort = AmountSort::none;
};
