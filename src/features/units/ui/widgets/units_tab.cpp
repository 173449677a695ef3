/*
 * Turns the state of the unit provider into the rows of a searchable list page. Typed text goes to
 * the shared SearchText and a refresh request to the provider; the provider's changed signal
 * brings control back to render(), which shows loading, an error or the rows. Rows are built by
 * index through buildRow(), which reads the units render() has stored.
 */
#include "features/units/ui/widgets/units_tab.h"

#include "core/utils/search_text.h"
#include "features/units/data/unit_l10n.h"
#include "features/units/providers/unit_list_provider.h"
#include "features/units/ui/widgets/unit_list_row.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"

UnitsTab::UnitsTab(UnitListProvider &units, SearchText &search, ListViewModeStore &store, Actions actions,
                   QWidget *parent)
    : SearchableListPage(
          store, QStringLiteral("units"), [this](int index, QWidget *rowParent) { return buildRow(index, rowParent); },
          parent),
      m_provider(units), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("unitsTab"));
    grid()->setFixedMode(ListViewMode::compact);
    // The search outlives the screen; the bar says what narrows the list.
    setSearchText(search.text());
    // Connected after the kept text is set, so restoring it is not sent back as a new search.
    connect(this, &SearchableListPage::searchChanged, &search, &SearchText::setText);
    connect(this, &SearchableListPage::refreshRequested, &m_provider, &UnitListProvider::refresh);

    emptyState()->setTitle(ResponsiveContext::localized(this, u"No units found"_qs, u"لا توجد وحدات"_qs));
    // The line icons have no ruler; the barcode's strokes read as its marks.
    emptyState()->setDsIcon(VIcons::ruler);
    emptyState()->setActionLabel(ResponsiveContext::localized(this, u"Add Unit"_qs, u"إضافة وحدة"_qs));
    emptyState()->setOnAction([this] {
        const auto open = m_actions.open;
        open(std::nullopt);
    });
    connect(&m_provider, &UnitListProvider::changed, this, &UnitsTab::render);
    render();
}

void UnitsTab::render()
{
    const UnitListProvider::State &state = m_provider.state();
    if (state.loading) {
        showLoading();
        return;
    }
    if (state.error) {
        // Emptied so that shownUnits() does not answer with units the error has replaced; the
        // loading branch leaves them as they were.
        m_units.clear();
        showError(*state.error);
        return;
    }
    // Stored before showRows(), since buildRow() looks each index up in this list.
    m_units = state.units;
    showRows(int(m_units.size()));
}

QWidget *UnitsTab::buildRow(int index, QWidget *parent)
{
    const Unit unit = m_units.at(std::size_t(index));
    // An empty short name counts as none.
    std::optional<QString> shortName;
    if (unit.shortName && !unit.shortName->isEmpty())
        shortName = unit.shortName;
    UnitListRow::Content content{VIcons::ruler, UnitL10n::localizedName(unit, ResponsiveContext::isRtl(parent)),
                                 shortName, shortName};
    // The row's handlers hold their own copies, so a later render() that replaces m_units does not
    // change which unit a row opens or removes.
    const Actions actions = m_actions;
    auto *row = new UnitListRow(
        content, {[actions, unit] { actions.open(unit); }, [actions, unit] { actions.remove(unit); }}, parent);
    row->setObjectName(u"unitRow:"_qs + unit.id);
    return row;
}
