#pragma once

#include "categories_table.h"
#include "features/products/ui/grid/product_grid_column_choice.h"
#include "products_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class ProductEditModel;
class ProductFormChoice;
class ProductGridView;
class QProgressBar;
class QStackedWidget;
class VButton;
class VEmptyState;
class VIconButton;
class VSearchBar;
class VText;
class VTextController;

// "Quick Edit Product": existing products loaded twenty at a time and edited in place, every
// modified row saved at once. Nothing is read until "Load Products"; the filters act at the next
// load and at every further page. Leaving or loading again with modified rows asks first.
class QuickProductEditScreen : public QWidget
{
    Q_OBJECT

public:
    // The stock chips' fixed bound: above it in stock, at or below it (and above 0) low.
    static constexpr double stockBound = 5;
    // A load reads on until it has added this many rows or read the last page.
    static constexpr int rowsPerLoad = 20;

    explicit QuickProductEditScreen(AppScope &scope, QWidget *parent = nullptr);
    ~QuickProductEditScreen() override;

    // The products of a page that the stock filter keeps: "in_stock", "low_stock",
    // "out_of_stock"; any other key (and "all") keeps every product.
    static std::vector<Product> applyStockFilter(std::vector<Product> products, const QString &filter);

    ProductEditModel &model() const { return *m_model; }
    ProductGridView *grid() const { return m_grid; }
    const ProductGridColumnChoice &columnChoice() const { return m_columns; }
    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    bool isSaving() const { return m_saving; }
    bool hasMore() const { return m_hasMore; }
    // Products read by this load's pages, before the stock filter.
    int offset() const { return m_offset; }
    const QString &stockFilter() const { return m_stockFilter; }
    const std::optional<QString> &categoryFilter() const { return m_categoryFilter; }
    // The error of the last page read, while it stands.
    const std::optional<QString> &pageError() const { return m_pageError; }
    const std::vector<Category> &categories() const;

    // "Load Products": asks first when rows are modified, then reads the first rows afresh.
    QCoro::Task<void> loadProducts();
    // The next rows, while more are expected and no read runs.
    QCoro::Task<void> loadMoreProducts();
    QCoro::Task<void> saveChanges();
    QCoro::Task<void> showColumnDialog();
    // The back button and Escape: asks first when rows are modified, then closes the route.
    QCoro::Task<void> leave();
    // Whether the modified rows may be dropped: at once without any, else the user's answer.
    QCoro::Task<bool> mayLeave();

signals:
    // A first load or a further page has finished (or failed).
    void readFinished();
    // A save has finished, while the screen was still open.
    void saveFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class StockChip;
    class CountBadge;

    QString tr2(const QString &english, const QString &arabic) const;
    QWidget *buildBar();
    QWidget *buildFilters();
    QWidget *buildGridArea();
    QWidget *buildFooter();

    void loadPrefs();
    void savePrefs();
    QCoro::Task<void> loadRefData();
    void showCategoryFilter();
    void chooseStockFilter(const QString &key);
    // Asks whether the modified rows may be dropped; true at once when there are none.
    QCoro::Task<bool> mayDropEdits(const QString &message, const QString &confirmLabel);
    // Drops the rows and reads from the first product.
    QCoro::Task<void> readFirst();
    // Reads pages from the offset until rowsPerLoad rows were added or the last page was read.
    QCoro::Task<void> readPages(int generation);

    void placeBadge();
    void refresh();
    void refreshCounts();
    void refreshSaveButtons();

    AppScope &m_scope;
    ProductGridColumnChoice m_columns;
    ProductEditModel *m_model;
    VTextController *m_searchText;

    // The filters, as they stand.
    std::optional<QString> m_categoryFilter;
    QString m_stockFilter = QStringLiteral("all");

    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_saving = false;
    bool m_hasMore = false;
    int m_offset = 0;
    // Counts the first loads, so a page that arrives for an older one is dropped.
    int m_generation = 0;
    std::optional<QString> m_pageError;

    VIconButton *m_back = nullptr;
    VText *m_title = nullptr;
    VIconButton *m_columnsButton = nullptr;
    VButton *m_saveTop = nullptr;
    CountBadge *m_badge = nullptr;
    VSearchBar *m_search = nullptr;
    ProductFormChoice *m_category = nullptr;
    std::vector<StockChip *> m_chips;
    VButton *m_loadButton = nullptr;
    QStackedWidget *m_area = nullptr;
    VEmptyState *m_empty = nullptr;
    VEmptyState *m_failed = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_gridPage = nullptr;
    ProductGridView *m_grid = nullptr;
    QProgressBar *m_moreLine = nullptr;
    VText *m_endLine = nullptr;
    QWidget *m_moreFailed = nullptr;
    VText *m_moreFailedText = nullptr;
    QWidget *m_footer = nullptr;
    VText *m_footerCount = nullptr;
    CountBadge *m_footerModified = nullptr;
    VButton *m_saveBottom = nullptr;
};
