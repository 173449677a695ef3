#pragma once

#include "core/db/date_time.h"
#include "features/contacts/data/contact_statement_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class FilterChoiceChip;

// The statement filter's editor: a filter sheet of five sections of option chips and an amount
// range. The apply button carries the number of rows loaded when the sheet was opened.
class ContactStatementFilterPage : public FilterSheetPageOf<ContactStatementFilterState>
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

    bool isExpanded(Section section) const { return isOpen(int(section)); }
    using FilterSheetPage::toggle;
    void toggle(Section section) { FilterSheetPage::toggle(int(section)); }
    FilterAccordionRow *row(Section section) const { return FilterSheetPage::row(int(section)); }
    // The option chips of the sections, named "dateChip_<key>", "kindChip_<name>",
    // "statusChip_<name>" and "sortChip_<name>".
    FilterChoiceChip *chip(const QString &objectName) const;

protected:
    QString summary(int section) const override;
    void refreshed() override;

private:
    QWidget *dateBody();
    QWidget *choiceBody(const QString &prefix, const std::vector<QString> &names);
    QWidget *amountBody();
    QCoro::Task<void> pickRange();
    void choose(const QString &chipName);

    Clock m_clock;
    std::map<QString, FilterChoiceChip *> m_chips;
    bool m_picking = false;
};

// Opens the statement filter sheet over the window of `context` and waits for its answer.
QCoro::Task<std::optional<ContactStatementFilterState>>
showContactStatementFilterPage(QWidget *context, ContactStatementFilterState current, int totalRows);
