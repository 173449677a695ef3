#pragma once

#include "features/supplier_payments/data/supplier_dues_filter_state.h"
#include "shared/filters/ui/filter_sheet_page.h"

#include <QCoroTask>

#include <optional>

class AppScope;

// The dues sheet's From and To fields edit the outstanding range.
template <> struct FilterSheetRange<SupplierDuesFilterState>
{
    static AmountRange of(const SupplierDuesFilterState &state) { return state.outstandingRange(); }
    static SupplierDuesFilterState with(const SupplierDuesFilterState &state, const AmountRange &range)
    {
        return state.copyWith({.outstandingRange = range});
    }
};

// The supplier dues list's filter editor: four sections (supplier, balance, outstanding range,
// sort). The dues are in the screen's memory, so Apply carries the count the screen gives, the
// number of lines its applied filter shows, fixed while the sheet is open.
class SupplierDuesFilterPage : public FilterSheetPageOf<SupplierDuesFilterState>
{
    Q_OBJECT

public:
    enum class Section { supplier, balance, outstanding, sort };
    static constexpr int sectionCount = 4;

    SupplierDuesFilterPage(AppScope &scope, SupplierDuesFilterState initial, int resultCount,
                           QWidget *parent = nullptr);
    ~SupplierDuesFilterPage() override;

    static SupplierDuesFilterPage *open(QWidget *context, AppScope &scope, SupplierDuesFilterState initial,
                                        int resultCount);
    // The working copy on Apply, nothing on close, drag-down or a tap outside.
    static QCoro::Task<std::optional<SupplierDuesFilterState>> show(QWidget *context, AppScope &scope,
                                                                    SupplierDuesFilterState initial, int resultCount);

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
    int m_resultCount;
};
