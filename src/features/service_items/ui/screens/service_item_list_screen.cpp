/*
 * Lists the service items, reruns the query for a search text and opens the form on a tap. The
 * query that watch() returns delivers rows into m_items; showRows() then gets only their count,
 * and buildRow() fetches each item back by its index. So m_items has to be replaced before
 * showRows() is called. A currency change goes through showRows() too, with the items already held
 * and no new query.
 */
#include "features/service_items/ui/screens/service_item_list_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/currency/data/currency_repository.h"
#include "features/service_items/data/service_item_repository.h"
#include "features/service_items/providers/service_item_search.h"
#include "features/service_items/ui/widgets/service_item_tile.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text_controller.h"

ServiceItemListScreen::ServiceItemListScreen(AppScope &scope, QWidget *parent)
    : CatalogueListScreen(scope, QString::fromLatin1(screenKey),
                          ResponsiveContext::localized(parent, u"Service Items"_qs, u"عناصر الخدمة"_qs),
                          scope.service<ServiceItemSearch>(), parent),
      m_repository(scope.service<ServiceItemRepository>()), m_currencies(scope.service<CurrencyRepository>())
{
    setObjectName(QStringLiteral("ServiceItemListScreen"));
    addButton()->setOnPressed([this] { openForm(); });
    page()->searchBar()->setHint(ResponsiveContext::localized(this, u"Search"_qs, u"بحث"_qs));
    page()->setErrorAsEmptyState(true);

    VEmptyState *empty = page()->emptyState();
    empty->setDsIcon(VIcons::service);
    empty->setTitle(ResponsiveContext::localized(this, u"No service items found"_qs, u"لا توجد عناصر خدمة"_qs));
    empty->setActionLabel(ResponsiveContext::localized(this, u"Add Service Item"_qs, u"إضافة خدمة"_qs));
    empty->setOnAction([this] { openForm(); });

    // The price rows carry the base currency symbol as plain text, so they are shown again when it
    // may have changed. Passing this as the context ends the connection with the screen, although
    // the shared repository can outlive it.
    connect(m_currencies.get(), &CurrencyRepository::changed, this, [this] { showRows(int(m_items.size())); });
    // Comes last, once both repositories are bound. A virtual call made while the base class was
    // still being constructed could not reach the watch() of this class.
    restart();
}

ServiceItemListScreen::~ServiceItemListScreen() = default;

QString ServiceItemListScreen::displayName(const Product &item, bool rtl)
{
    // The optional is tested before it is read; a missing Arabic name and an empty one both fall
    // back to name.
    return rtl && item.nameAr && !item.nameAr->isEmpty() ? *item.nameAr : item.name;
}

std::unique_ptr<QueryWatch> ServiceItemListScreen::watch(const QString &search)
{
    // Both callbacks hold a bare this, so the returned watch must not outlive the screen. Each
    // result replaces the whole list rather than adding to it.
    auto onRows = [this](const std::vector<Product> &rows) {
        m_items = rows;
        showRows(int(m_items.size()));
    };
    auto onError = [this](const QString &error) { showError(error); };
    // Any text, spaces too, filters; only an empty one lists everything.
    if (search.isEmpty())
        return m_repository.watchAll(std::move(onRows), std::move(onError));
    return m_repository.watchFiltered(search, std::move(onRows), std::move(onError));
}

QWidget *ServiceItemListScreen::buildRow(int index, QWidget *parent)
{
    // The index counts within the rows last passed to showRows(); at() throws for one beyond
    // m_items.
    const Product &item = m_items.at(std::size_t(index));
    ServiceItemTile::Content content{displayName(item, ResponsiveContext::isRtl(this)), item.code.value_or(QString()),
                                     item.sellingPrice, m_currencies->baseCurrencySymbol(), item.synced};
    // The id is captured by value because the next query result replaces m_items, which would
    // leave a reference to item dangling by the time of the tap.
    auto *tile = new ServiceItemTile(
        std::move(content), [this, id = item.id] { openForm(id); }, parent);
    // Replaces the general name set by the tile's constructor, so that a single row can be found
    // by its item's id.
    tile->setObjectName(QStringLiteral("serviceItemTile:") + item.id);
    return tile;
}

void ServiceItemListScreen::openForm(std::optional<QString> id)
{
    Router *router = Router::of(this);
    if (!router)
        return;
    // Pushed, so the list stays beneath the form and shows again when it closes.
    if (id)
        router->pushNamed(QStringLiteral("service-item-edit"), {{QStringLiteral("id"), *id}});
    else
        router->pushNamed(QStringLiteral("service-item-add"));
}
