#pragma once

#include "features/contacts/data/contact_statement_filter_state.h"
#include "shared/filters/ui/filter_active_chips.h"

#include <functional>

// The row of removable chips over the statement: "activeChip_date", "activeChip_amount",
// "activeChip_kind", "activeChip_status", "activeChip_sort" for the parts set, then
// "activeChip_clearAll". Removing a chip hands the filter without that part to the change action.
class ContactStatementActiveChips : public FilterActiveChips
{
    Q_OBJECT

public:
    using Change = std::function<void(ContactStatementFilterState)>;

    explicit ContactStatementActiveChips(Change onChange, QWidget *parent = nullptr);

    void setFilter(const ContactStatementFilterState &filter);
    const ContactStatementFilterState &filter() const { return m_filter; }

protected:
    std::vector<Chip> currentChips() override;
    void clearAll() override;

private:
    void change(const ContactStatementFilterState &next);

    Change m_onChange;
    ContactStatementFilterState m_filter;
};
