#pragma once

#include "features/supplier_payments/data/supplier_detail_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class AppScope;

// The filter editor of one supplier's ledger lines: date, voucher type, direction, amount and
// sort. The lines are in the page's memory, so Apply carries the count the page gives, the lines
// its applied filter shows, fixed while the sheet is open.
class SupplierDetailFilterPage : public FilterSheetPageOf<SupplierDetailFilterState>
{
    Q_OBJECT

public:
    enum class Section { date, voucherType, direction, amount, sort };
    static constexpr int sectionCount = 5;
    using Clock = std::function<DateTime()>;

    SupplierDetailFilterPage(SupplierDetailFilterState initial, int resultCount, Clock clock = &DateTime::now,
                             QWidget *parent = nullptr);
    ~SupplierDetailFilterPage() override;

    static SupplierDetailFilterPage *open(QWidget *context, SupplierDetailFilterState initial, int resultCount,
                                          Clock clock = &DateTime::now);
    // The working copy on Apply, nothing on close, drag-down or a tap outside.
    static QCoro::Task<std::optional<SupplierDetailFilterState>>
    show(QWidget *context, SupplierDetailFilterState initial, int resultCount, Clock clock = &DateTime::now);

    void toggle(Section section) { FilterSheetPage::toggle(int(section)); }
    using FilterSheetPage::toggle;
    FilterAccordionRow *row(Section section) const { return FilterSheetPage::row(int(section)); }
    QString summaryOf(Section section) const { return summary(int(section)); }

protected:
    QString summary(int section) const override;
    void refreshed() override;
    QWidget *makeBody(int section, QWidget *holder) override;

private:
    int m_resultCount;
    Clock m_clock;
};
