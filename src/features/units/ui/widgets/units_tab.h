#pragma once

#include "shared/widgets/searchable_list_page.h"
#include "units_table.h"

#include <functional>
#include <vector>

class ListViewModeStore;
class SearchText;
class UnitListProvider;

// The units tab: the search bar (showing the search kept from an earlier visit) over the units
// the search finds, in thin-divided rows that open the unit for editing or delete it.
class UnitsTab : public SearchableListPage
{
    Q_OBJECT

public:
    struct Actions
    {
        // With a unit to edit, or none to add one.
        std::function<void(std::optional<Unit>)> open;
        std::function<void(const Unit &)> remove;
    };

    UnitsTab(UnitListProvider &units, SearchText &search, ListViewModeStore &store, Actions actions,
             QWidget *parent = nullptr);

    const std::vector<Unit> &shownUnits() const { return m_units; }

private:
    void render();
    QWidget *buildRow(int index, QWidget *parent);

    UnitListProvider &m_provider;
    Actions m_actions;
    std::vector<Unit> m_units;
};
