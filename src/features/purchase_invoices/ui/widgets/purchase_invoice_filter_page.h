#pragma once

#include "core/db/date_time.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class AppScope;

// The purchase invoice list's filter editor: a filter sheet of seven sections (invoice number,
// status, date, supplier, product, invoice amount, sort) whose bodies are made when a section
// opens and let go when it closes, counting the invoices the working copy matches.
class PurchaseInvoiceFilterPage : public FilterSheetPageOf<PurchaseInvoicesFilterState>
{
    Q_OBJECT

public:
    // The sections, in the order shown.
    enum class Section { invoiceNumber, status, date, supplier, product, amount, sort };
    static constexpr int sectionCount = 7;
    using Clock = std::function<DateTime()>;

    PurchaseInvoiceFilterPage(AppScope &scope, PurchaseInvoicesFilterState initial, Clock clock = &DateTime::now,
                              QWidget *parent = nullptr);
    ~PurchaseInvoiceFilterPage() override;

    // Opens the sheet over the window of `context`.
    static PurchaseInvoiceFilterPage *open(QWidget *context, AppScope &scope, PurchaseInvoicesFilterState initial,
                                           Clock clock = &DateTime::now);
    // Opens it and waits: the working copy on Apply, nothing on close, drag-down or a tap outside.
    static QCoro::Task<std::optional<PurchaseInvoicesFilterState>>
    show(QWidget *context, AppScope &scope, PurchaseInvoicesFilterState initial, Clock clock = &DateTime::now);

    void toggle(Section section) { FilterSheetPage::toggle(int(section)); }
    using FilterSheetPage::toggle;
    bool isExpanded(Section section) const { return body(int(section)) != nullptr; }
    FilterAccordionRow *row(Section section) const { return FilterSheetPage::row(int(section)); }
    QString summaryOf(Section section) const { return summary(int(section)); }

protected:
    QString summary(int section) const override;
    void refreshed() override;
    QWidget *makeBody(int section, QWidget *holder) override;

private:
    AppScope &m_scope;
    Clock m_clock;
};
