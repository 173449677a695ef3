/*
 * Holds the lines of a journal form with their totals, and turns a snapshot of the form into a
 * draft voucher. Each edit of the lines changes a copy and hands it to setLines, which stores it,
 * recomputes the totals and only then signals, so listeners find lines and totals in step. Saving
 * works on the snapshot alone and takes its totals afresh before passing the valid lines to the
 * repository.
 */
#include "features/vouchers/providers/journal_entry_state.h"

#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"

#include <cmath>

JournalEntryTotals JournalEntryTotals::of(const std::vector<JournalEntryLine> &lines)
{
    JournalEntryTotals totals;
    for (const JournalEntryLine &line : lines) {
        totals.totalDebit += line.debit;
        totals.totalCredit += line.credit;
    }
    totals.difference = std::abs(totals.totalDebit - totals.totalCredit);
    // Debit 100 against credit 99.995 differs by 0.005 and passes; two blank lines differ by 0 but
    // fail because nothing is debited.
    totals.isBalanced = totals.difference < tolerance && totals.totalDebit > 0;
    return totals;
}

QCoro::Task<QString> saveJournalEntry(VoucherRepository &repository, JournalEntryDraft draft)
{
    const JournalEntryTotals totals = JournalEntryTotals::of(draft.lines);
    if (!totals.isBalanced)
        throw VoucherUnbalancedException(totals.totalDebit, totals.totalCredit);
    std::vector<VoucherItemInput> items;
    for (const JournalEntryLine &line : draft.lines) {
        // The totals above counted this line too, so skipping one with an amount but no account
        // can leave the rest unbalanced; create then refuses them with its own check.
        if (!line.isValid())
            continue;
        items.push_back(VoucherItemInput{*line.accountId, line.accountName.value_or(QString()), line.debit, line.credit,
                                         line.description, line.costCenterId});
    }
    if (items.size() < 2)
        throw VoucherValidationException(u"Voucher must have at least 2 valid line items"_qs);
    const std::optional<QString> description =
        draft.description.isEmpty() ? std::nullopt : std::optional<QString>(draft.description);
    auto created = repository.create(description, std::move(items), draft.type, draft.date);
    co_return co_await created;
}

// m_lines is declared before m_totals, so the blank lines already exist when their totals are
// taken.
JournalEntryState::JournalEntryState(QObject *parent)
    : QObject(parent), m_date(DateTime::now()), m_lines(minimumLines), m_totals(JournalEntryTotals::of(m_lines))
{
}

void JournalEntryState::setType(const QString &type)
{
    m_type = type;
    emit typeChanged();
}

void JournalEntryState::setDate(const DateTime &date)
{
    m_date = date;
    emit dateChanged();
}

// Emits nothing, unlike the setters of type and date.
void JournalEntryState::setDescription(const QString &description)
{
    m_description = description;
}

void JournalEntryState::addLine()
{
    std::vector<JournalEntryLine> lines = m_lines;
    lines.emplace_back();
    setLines(std::move(lines));
}

void JournalEntryState::removeLine(int index)
{
    if (int(m_lines.size()) <= minimumLines || index < 0 || index >= int(m_lines.size()))
        return;
    std::vector<JournalEntryLine> lines = m_lines;
    lines.erase(lines.begin() + index);
    setLines(std::move(lines));
}

void JournalEntryState::updateLine(int index, const JournalEntryLine &line)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    std::vector<JournalEntryLine> lines = m_lines;
    lines[size_t(index)] = line;
    setLines(std::move(lines));
}

// Resets the lines and totals only; type, date and description keep their values.
void JournalEntryState::clear()
{
    setLines(std::vector<JournalEntryLine>(minimumLines));
}

JournalEntryDraft JournalEntryState::draft() const
{
    return {m_type, m_date, m_description, m_lines};
}

void JournalEntryState::setLines(std::vector<JournalEntryLine> lines)
{
    m_lines = std::move(lines);
    m_totals = JournalEntryTotals::of(m_lines);
    emit linesChanged();
}
