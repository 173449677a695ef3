#pragma once

#include "core/db/date_time.h"
#include "features/supplier_payments/data/supplier_payments_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class AppScope;

// The supplier payment list's filter editor: a filter sheet of eight sections whose bodies are
// made when a section opens and let go when it closes, counting the payments the working copy
// matches.
class SupplierPaymentsFilterPage : public FilterSheetPageOf<SupplierPaymentsFilterState>
{
    Q_OBJECT

public:
    // The sections, in the order shown.
    enum class Section { number, date, supplier, method, link, sync, amount, sort };
    static constexpr int sectionCount = 8;
    using Clock = std::function<DateTime()>;

    SupplierPaymentsFilterPage(AppScope &scope, SupplierPaymentsFilterState initial, Clock clock = &DateTime::now,
                               QWidget *parent = nullptr);
    ~SupplierPaymentsFilterPage() override;

    // Opens the sheet over the window of `context`.
    static SupplierPaymentsFilterPage *open(QWidget *context, AppScope &scope, SupplierPaymentsFilterState initial,
                                            Clock clock = &DateTime::now);
    // Opens it and waits: the working copy on Apply, nothing on close, drag-down or a tap outside.
    static QCoro::Task<std::optional<SupplierPaymentsFilterState>>
    show(QWidget *context, AppScope &scope, SupplierPaymentsFilterState initial, Clock clock = &DateTime::now);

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
