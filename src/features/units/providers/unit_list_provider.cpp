/*
 * Holds the latest state of the unit list and emits changed each time it is replaced. The search
 * text is read once per start, so an edit to it goes through refresh, which returns to loading and
 * replaces the watch with one for the new text.
 */
#include "features/units/providers/unit_list_provider.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/search_text.h"
#include "features/units/data/unit_repository.h"

UnitListProvider::UnitListProvider(AppScope &scope, SearchText *search, QObject *parent)
    : QObject(parent), m_scope(scope), m_search(search)
{
    if (m_search)
        connect(m_search, &SearchText::changed, this, &UnitListProvider::refresh);
    start();
}

// Defaulted here because the header only forward-declares QueryWatch, and unique_ptr needs the
// complete type to delete it.
UnitListProvider::~UnitListProvider() = default;

void UnitListProvider::refresh()
{
    m_state = State{};
    emit changed();
    start();
}

void UnitListProvider::start()
{
    std::optional<QString> search;
    if (m_search && !m_search->text().isEmpty())
        search = m_search->text();
    // The old watch goes first, so none of its late results lands after the new one's.
    m_watch.reset();
    m_watch = m_scope.service<UnitRepository>().watchAll(
        search,
        [this](const std::vector<Unit> &units) {
            m_state = State{false, std::nullopt, units};
            emit changed();
        },
        [this](const QString &error) {
            m_state = State{false, error, {}};
            emit changed();
        });
}
