#pragma once

#include "categories_table.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AppScope;
class CategorySearch;
class CategoryStream;
class CategoryTileColumn;
class ListViewModeAction;
class ListViewModeStore;
class SearchableListPage;
class VIconButton;
class VText;

// "Categories": the category tree (roots, each opening its own children) while the view mode
// is list and nothing is searched; otherwise the flat list of every active category the search
// finds, at any depth, in the chosen layout. The search text is kept for the process.
class CategoryListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "categories";

    explicit CategoryListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~CategoryListScreen() override;

    SearchableListPage *page() const { return m_page; }
    VIconButton *addButton() const { return m_add; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    // The tree is shown (rather than the flat list).
    bool showsTree() const { return m_tree; }
    // The root rows while the tree is shown and has any.
    CategoryTileColumn *treeColumn() const;

    void openAdd();
    void openEdit(const Category &category);

protected:
private:
    void choosePresentation();
    void showStream();
    QWidget *buildItem(int index, QWidget *parent);

    AppScope &m_scope;
    ListViewModeStore &m_modes;
    CategorySearch &m_search;
    VText *m_title;
    ListViewModeAction *m_viewMode;
    SearchableListPage *m_page;
    VIconButton *m_add;
    CategoryStream *m_stream = nullptr;
    bool m_tree = true;
    std::optional<QString> m_streamSearch;
    std::vector<Category> m_flatRows;
    QPointer<CategoryTileColumn> m_treeColumn;
};
