#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class VoucherRepository;

// One line of a journal entry as it is being typed.
struct JournalEntryLine
{
    std::optional<QString> accountId;
    // As the user saw it when choosing; stored on the voucher line.
    std::optional<QString> accountName;
    std::optional<QString> accountCode;
    double debit = 0;
    double credit = 0;
    std::optional<QString> description;
    std::optional<QString> costCenterId;

    bool hasAccount() const { return accountId && !accountId->isEmpty(); }
    bool isValid() const { return hasAccount() && (debit > 0 || credit > 0); }
    bool operator==(const JournalEntryLine &) const = default;
};

struct JournalEntryTotals
{
    // The form may save only when the totals are closer than this, and something is debited.
    static constexpr double tolerance = 0.01;

    double totalDebit = 0;
    double totalCredit = 0;
    double difference = 0;
    bool isBalanced = false;

    // Over every line, valid or not.
    static JournalEntryTotals of(const std::vector<JournalEntryLine> &lines);
};

// What a save reads, taken once when it starts.
struct JournalEntryDraft
{
    QString type;
    DateTime date;
    QString description;
    std::vector<JournalEntryLine> lines;
};

// Writes the draft voucher and returns its local id. Unbalanced totals throw
// VoucherUnbalancedException and fewer than two valid lines VoucherValidationException, both
// before anything is written; lines without an account or an amount are left out. The
// repository's own refusals pass through unchanged.
QCoro::Task<QString> saveJournalEntry(VoucherRepository &repository, JournalEntryDraft draft);

// The entry one journal form edits: its type, date, description and lines, and the totals of
// the lines. It belongs to the form and goes with it, so every new form starts blank.
class JournalEntryState : public QObject
{
    Q_OBJECT

public:
    static constexpr int minimumLines = 2;

    explicit JournalEntryState(QObject *parent = nullptr);

    const QString &type() const { return m_type; }
    void setType(const QString &type);
    const DateTime &date() const { return m_date; }
    void setDate(const DateTime &date);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);

    const std::vector<JournalEntryLine> &lines() const { return m_lines; }
    const JournalEntryTotals &totals() const { return m_totals; }
    void addLine();
    // Only while more than two lines are left.
    void removeLine(int index);
    // Ignored outside the list.
    void updateLine(int index, const JournalEntryLine &line);
    // Back to two blank lines.
    void clear();

    JournalEntryDraft draft() const;

signals:
    void typeChanged();
    void dateChanged();
    void linesChanged();

private:
    void setLines(std::vector<JournalEntryLine> lines);

    QString m_type = QStringLiteral("JV");
    DateTime m_date;
    QString m_description;
    std::vector<JournalEntryLine> m_lines;
    JournalEntryTotals m_totals;
};
