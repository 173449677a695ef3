#pragma once

#include "categories_table.h"

#include <QCoroTask>
#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class ListViewModeAction;
class ProductPageList;
class QMenu;
class QScrollArea;
class QToolButton;
class QueryWatch;
class SearchableListPage;
class VIconButton;
struct Product;

// "Products": the catalogue page by page with a search, two rows of category chips, a sort and
// the view modes, each row opening the product's detail, a long press its quick edit. It holds
// its own copy of what it has read and reads again from the first page only after a search, sort
// or filter change, F5, a quick add, and on return from the detail and add screens; a quick edit
// replaces its one row; a change made elsewhere shows after the next read.
class ProductListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "products";
    // The next page is read once the list is scrolled this close to its end.
    static constexpr int loadAheadPx = 300;

    explicit ProductListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~ProductListScreen() override;

    ProductPageList &list() const { return *m_list; }
    SearchableListPage *page() const { return m_page; }
    QMenu *moreMenu() const { return m_moreMenu; }
    QMenu *sortMenu() const { return m_sortMenu; }
    // New rows are being laid out and the scroll place found again; no next page starts meanwhile.
    bool isRestoringScroll() const { return m_restoringScroll; }
    // The calendar day the expiry badges count from; today unless a test fixes it.
    void setToday(QDate today);

protected:
private:
    QWidget *buildTile(int index, QWidget *parent);
    void buildMenus(QToolButton *more, QToolButton *sort);
    void showCategories(const std::vector<Category> &categories);
    void rebuildChips();
    void selectCategory(std::optional<QString> id);
    void selectSub(std::optional<QString> id);
    void onAppended(int first);
    void onFailed(const QString &message, bool firstPage);
    void showEmptyState(bool failed, const QString &message = {});
    // Builds the rows again for the current count, keeping the scroll position.
    void refreshRows();
    void restoreScroll(int target, int round);
    void checkFitLater(int round = 0);
    void loadMoreWhenNearEnd();
    // The quick add sheet; a product made there shows once the first page is read again.
    QCoro::Task<void> quickAdd();
    // The quick edit sheet of a loaded row; the saved product takes the row's place.
    QCoro::Task<void> quickEdit(QString id);
    QCoro::Task<void> openAndReload(QString name, QHash<QString, QString> params);
    QCoro::Task<void> confirmDelete(QString id);

    AppScope &m_scope;
    std::unique_ptr<ProductPageList> m_list;
    SearchableListPage *m_page;
    QScrollArea *m_topChips;
    QScrollArea *m_subChips;
    VIconButton *m_add;
    QMenu *m_moreMenu = nullptr;
    QMenu *m_sortMenu = nullptr;
    ListViewModeAction *m_viewMode;
    std::unique_ptr<QueryWatch> m_categoryWatch;
    std::vector<Category> m_categories;
    std::optional<QString> m_topCategory;
    std::optional<QString> m_subCategory;
    QDate m_today;
    bool m_restoringScroll = false;
    bool m_fitCheckPending = false;
};
