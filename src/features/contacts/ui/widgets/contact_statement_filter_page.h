#pragma once

#include "core/db/date_time.h"
#include "features/contacts/data/contact_statement_filter_state.h"

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class FilterAccordionRow;
class FilterSheetFooter;
class FilterSheetHeader;
class OrdersChoiceChip;
class VTextController;

// The statement filter's editor, on a sheet the user drags between half and nearly all of the
// window. It edits a working copy section by section and answers with the copy on Apply, or
// with nothing when it is closed any other way: the contact's own filter is never touched here.
// The apply button carries the number of rows loaded when the sheet was opened.
class ContactStatementFilterPage : public QWidget
{
    Q_OBJECT

public:
    enum class Section { date, txnKind, paymentStatus, amount, sort };
    static constexpr int sectionCount = 5;
    using Clock = std::function<DateTime()>;

    ContactStatementFilterPage(ContactStatementFilterState initial, int totalRows, Clock clock = &DateTime::now,
                               QWidget *parent = nullptr);
    ~ContactStatementFilterPage() override;

    // Opens the sheet over the window of `context`.
    static ContactStatementFilterPage *open(QWidget *context, ContactStatementFilterState initial, int totalRows,
                                            Clock clock = &DateTime::now);
    // Opens it and waits: the working copy on Apply, nothing on close, drag-down or a tap outside.
    static QCoro::Task<std::optional<ContactStatementFilterState>>
    show(QWidget *context, ContactStatementFilterState initial, int totalRows, Clock clock = &DateTime::now);

    const ContactStatementFilterState &pending() const { return m_pending; }
    const std::optional<ContactStatementFilterState> &result() const { return m_result; }

    bool isExpanded(Section section) const;
    void toggle(Section section);
    // Empties the working copy and both amount fields; the sheet stays open.
    void reset();
    void apply();
    void dismiss();

    FilterSheetHeader *header() const { return m_header; }
    FilterSheetFooter *footer() const { return m_footer; }
    FilterAccordionRow *row(Section section) const { return m_rows[std::size_t(section)]; }
    VTextController *minController() const { return m_minCtrl; }
    VTextController *maxController() const { return m_maxCtrl; }
    // The option chips of the sections, named "dateChip_<key>", "kindChip_<name>",
    // "statusChip_<name>" and "sortChip_<name>".
    OrdersChoiceChip *chip(const QString &objectName) const;

private:
    QWidget *dateBody();
    QWidget *choiceBody(const QString &prefix, const std::vector<QString> &names);
    QWidget *amountBody();
    QCoro::Task<void> pickRange();
    void choose(const QString &chipName);
    void setPending(const ContactStatementFilterState &next);
    void refresh();
    void commitAmount();
    QString summary(Section section) const;
    void closeSheet();

    Clock m_clock;
    ContactStatementFilterState m_pending;
    std::optional<ContactStatementFilterState> m_result;
    VTextController *m_minCtrl;
    VTextController *m_maxCtrl;
    FilterSheetHeader *m_header = nullptr;
    FilterSheetFooter *m_footer = nullptr;
    std::array<FilterAccordionRow *, sectionCount> m_rows{};
    std::map<QString, OrdersChoiceChip *> m_chips;
    bool m_picking = false;
};

// Opens the statement filter sheet over the window of `context` and waits for its answer.
QCoro::Task<std::optional<ContactStatementFilterState>>
showContactStatementFilterPage(QWidget *context, ContactStatementFilterState current, int totalRows);
