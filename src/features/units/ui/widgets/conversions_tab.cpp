/*
 * Lists the conversions and keeps the rows in step with two providers, one for the conversions and
 * one for the unit names in their titles. A change in either runs render(), which copies the state
 * into m_conversions and tells the base page how many rows there are; buildRow() then makes a row
 * from its index in that copy. Deleting is left to the callback given to the constructor.
 */
#include "features/units/ui/widgets/conversions_tab.h"

#include "core/utils/number_text.h"
#include "features/units/data/unit_l10n.h"
#include "features/units/providers/unit_conversion_list_provider.h"
#include "features/units/providers/unit_list_provider.h"
#include "features/units/ui/widgets/unit_list_row.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text_controller.h"

// The row builder passed to the base captures this before the members below are set, so it must
// not be called until they are.
ConversionsTab::ConversionsTab(UnitConversionListProvider &conversions, UnitListProvider &names,
                               ListViewModeStore &store, std::function<void(const UnitConversion &)> remove,
                               QWidget *parent)
    : SearchableListPage(
          store, QStringLiteral("unit_conversions"),
          [this](int index, QWidget *rowParent) { return buildRow(index, rowParent); }, parent),
      m_provider(conversions), m_names(names), m_remove(std::move(remove))
{
    setObjectName(QStringLiteral("conversionsTab"));
    // Conversions are few and not searched.
    searchBar()->hide();
    grid()->setFixedMode(ListViewMode::compact);
    connect(this, &SearchableListPage::refreshRequested, &m_provider, &UnitConversionListProvider::refresh);

    emptyState()->setTitle(ResponsiveContext::localized(this, u"Unit Conversions"_qs, u"تحويلات الوحدات"_qs));
    emptyState()->setMessage(
        ResponsiveContext::localized(this, u"Allow selling in alternative units"_qs, u"السماح بالبيع بوحدات بديلة"_qs));
    emptyState()->setDsIcon(VIcons::exchange);
    connect(&m_provider, &UnitConversionListProvider::changed, this, &ConversionsTab::render);
    // Titles contain unit names, so a renamed or newly loaded unit calls for new rows even when no
    // conversion changed.
    connect(&m_names, &UnitListProvider::changed, this, &ConversionsTab::render);
    // Shows the state the provider already has; otherwise the tab would wait for the next change.
    render();
}

void ConversionsTab::render()
{
    const UnitConversionListProvider::State &state = m_provider.state();
    if (state.loading) {
        showLoading();
        return;
    }
    if (state.error) {
        // Emptied so that shownConversions() does not report rows the error has replaced.
        m_conversions.clear();
        showError(*state.error);
        return;
    }
    // Set before showRows(), because buildRow() indexes into this copy.
    m_conversions = state.conversions;
    showRows(int(m_conversions.size()));
}

QString ConversionsTab::unitName(const QString &id) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    for (const Unit &unit : m_names.state().units)
        if (unit.id == id)
            return UnitL10n::localizedName(unit, rtl);
    return id;
}

QString ConversionsTab::titleOf(const UnitConversion &conversion) const
{
    return unitName(conversion.fromUnitId) + u"  ->  "_qs + unitName(conversion.toUnitId);
}

QWidget *ConversionsTab::buildRow(int index, QWidget *parent)
{
    const UnitConversion conversion = m_conversions.at(std::size_t(index));
    const QString factor = ResponsiveContext::localized(this, u"Conversion Factor"_qs, u"معامل التحويل"_qs) + u": "_qs +
                           NumberText::write(conversion.conversionFactor);
    UnitListRow::Content content{VIcons::exchange, titleOf(conversion), factor, std::nullopt};
    // The row gets its own copies of the callback and the conversion, so a press does not depend
    // on m_conversions, which render() replaces.
    const auto remove = m_remove;
    // The empty first action means no edit button, and a tap on the row does nothing.
    auto *row = new UnitListRow(content, {{}, [remove, conversion] { remove(conversion); }}, parent);
    row->setObjectName(u"conversionRow:"_qs + QString::number(conversion.id));
    return row;
}
