#pragma once

#include "shared/widgets/searchable_list_page.h"
#include "unit_conversions_table.h"

#include <functional>
#include <vector>

class ListViewModeStore;
class UnitConversionListProvider;
class UnitListProvider;

// The conversions tab: one thin-divided row per conversion ("from  ->  to" and its factor) with
// a delete button. Units are named from the list given; a unit it lacks shows as its id.
class ConversionsTab : public SearchableListPage
{
    Q_OBJECT

public:
    ConversionsTab(UnitConversionListProvider &conversions, UnitListProvider &names, ListViewModeStore &store,
                   std::function<void(const UnitConversion &)> remove, QWidget *parent = nullptr);

    const std::vector<UnitConversion> &shownConversions() const { return m_conversions; }
    // "from  ->  to", each unit by its display name.
    QString titleOf(const UnitConversion &conversion) const;

private:
    void render();
    QWidget *buildRow(int index, QWidget *parent);
    QString unitName(const QString &id) const;

    UnitConversionListProvider &m_provider;
    UnitListProvider &m_names;
    std::function<void(const UnitConversion &)> m_remove;
    std::vector<UnitConversion> m_conversions;
};
