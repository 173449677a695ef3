#pragma once

#include "brands_table.h"
#include "shared/widgets/catalogue_list_screen.h"

#include <QCoroTask>

#include <vector>

class BrandRepository;

// "Brands": the active brands by name, searched by the kept search text, each editable in the
// brand sheet and deletable after a confirmation.
class BrandListScreen : public CatalogueListScreen
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "brands";

    explicit BrandListScreen(AppScope &scope, QWidget *parent = nullptr);

    const std::vector<Brand> &brands() const { return m_brands; }
    // The sheet for a new brand, or for the one given.
    void showAddEditSheet(std::optional<Brand> brand = std::nullopt);
    QCoro::Task<void> confirmDelete(Brand brand);

protected:
    std::unique_ptr<QueryWatch> watch(const QString &search) override;
    QWidget *buildRow(int index, QWidget *parent) override;

private:
    BrandRepository &m_repository;
    std::vector<Brand> m_brands;
};
