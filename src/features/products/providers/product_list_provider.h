#pragma once

#include "products_table.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class AppScope;
class QueryWatch;

// The live product list of the pickers that show the whole catalogue: the products of the
// chosen category (ProductCategoryFilter, its sub-categories not included, the search then
// ignored), else the products the search text (ProductSearchText) finds. It follows both and
// the tables. The paged product list screen does not use it.
class ProductListProvider : public QObject
{
    Q_OBJECT

public:
    explicit ProductListProvider(AppScope &scope);
    ~ProductListProvider() override;

    const std::vector<Product> &products() const { return m_products; }
    // The last read's failure; empty after a read that worked.
    const QString &error() const { return m_error; }
    bool isLoaded() const { return m_loaded; }

signals:
    void changed();

private:
    void rewatch();

    AppScope &m_scope;
    std::unique_ptr<QueryWatch> m_watch;
    std::vector<Product> m_products;
    QString m_error;
    bool m_loaded = false;
};
