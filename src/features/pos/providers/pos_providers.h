#pragma once

#include "categories_table.h"
#include "core/scanner/scanner_service.h"
#include "products_table.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// What the cashier narrowed the grid by: the search text as the search field reported it, the
// category of the first tab row and the subcategory of the second. Kept for the life of the
// process, so a search or category chosen earlier is in force when the till is opened again.
class PosCatalogueFilter : public QObject
{
    Q_OBJECT

public:
    explicit PosCatalogueFilter(AppScope &) {}

    const QString &searchQuery() const { return m_searchQuery; }
    const std::optional<QString> &selectedCategory() const { return m_category; }
    const std::optional<QString> &selectedSubcategory() const { return m_subcategory; }

    void setSearchQuery(QString text);
    void setSelectedCategory(std::optional<QString> id);
    void setSelectedSubcategory(std::optional<QString> id);

signals:
    void changed();

private:
    QString m_searchQuery;
    std::optional<QString> m_category;
    std::optional<QString> m_subcategory;
};

// The ids of every category below the parent, depth first, each one followed at once by its own
// descendants, in the order of the list. A category already reached is not walked again, so
// parent links that loop (as a server may send them) end the walk instead of running it forever.
QStringList collectDescendants(const QString &parentId, const std::vector<Category> &categories);

// The active categories by name, followed live while the object lives: the screen that shows
// them makes it, and its tab rows and the descendant walk read the same list.
class PosCategories : public QObject
{
    Q_OBJECT

public:
    PosCategories(AppScope &scope, QObject *parent);
    ~PosCategories() override;

    bool isLoaded() const { return m_loaded; }
    const std::vector<Category> &categories() const { return m_categories; }
    // The last read's failure; empty after a read that worked.
    const QString &error() const { return m_error; }

signals:
    void changed();

private:
    std::unique_ptr<QueryWatch> m_watch;
    std::vector<Category> m_categories;
    QString m_error;
    bool m_loaded = false;
};

// The products the grid shows, followed live: the search when there is one (a single space is a
// search), else the chosen subcategory's own products, else every active product when no
// category is chosen, else the category's products and those of all its descendants. It follows
// the process's PosCatalogueFilter and the given category list while it lives, so the till's
// queries run only while a screen shows them.
class PosProducts : public QObject
{
    Q_OBJECT

public:
    PosProducts(AppScope &scope, const PosCategories &categories, QObject *parent);
    ~PosProducts() override;

    bool isLoaded() const { return m_loaded; }
    const std::vector<Product> &products() const { return m_products; }
    const QString &error() const { return m_error; }

signals:
    void changed();

private:
    void rewatch();

    AppScope &m_scope;
    const PosCategories &m_categories;
    std::unique_ptr<QueryWatch> m_watch;
    // The category ids the current watch covers, so a change of the tree that leaves them as
    // they were does not start the query again.
    std::optional<QStringList> m_watchedIds;
    std::vector<Product> m_products;
    QString m_error;
    bool m_loaded = false;
};

// The one scanner lookup of the process, over the till's repository.
class PosScanner
{
public:
    explicit PosScanner(AppScope &scope);
    ScannerService &service() { return m_service; }

private:
    ScannerService m_service;
};
