#pragma once

#include "products_table.h"
#include "shared/widgets/catalogue_list_screen.h"

#include <memory>
#include <optional>
#include <vector>

class CurrencyRepository;
class ServiceItemRepository;

// "Service Items": the active services, newest first, searched by the kept search text; a tap
// opens the item's form, the add button and the empty state's action the form of a new one.
class ServiceItemListScreen : public CatalogueListScreen
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "service_items";

    explicit ServiceItemListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~ServiceItemListScreen() override;

    const std::vector<Product> &items() const { return m_items; }
    // The name a row shows: in the Arabic interface the Arabic name when it is not empty.
    static QString displayName(const Product &item, bool rtl);
    // Opens the form over the list through the router: "service-item-edit" with an id,
    // "service-item-add" without.
    void openForm(std::optional<QString> id = std::nullopt);

protected:
    std::unique_ptr<QueryWatch> watch(const QString &search) override;
    QWidget *buildRow(int index, QWidget *parent) override;

private:
    ServiceItemRepository &m_repository;
    // Held while the screen is shown: the symbol follows the currency list.
    std::shared_ptr<CurrencyRepository> m_currencies;
    std::vector<Product> m_items;
};
