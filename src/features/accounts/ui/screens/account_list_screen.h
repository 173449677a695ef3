#pragma once

#include "accounts_table.h"

#include <QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class AccountFilterChip;
class AccountListFilters;
class AccountListModel;
class AccountStream;
class AccountTreeModel;
class AccountTreeView;
class AppScope;
class QModelIndex;
class QStackedWidget;
class VEmptyState;
class VFloatingAddButton;
class VSearchBar;
class VText;

// "Chart of Accounts": the tree of active accounts while nothing is searched, the flat list of
// matches while a search text is kept; both narrowed by the type chips. The type and the text
// live for the run, and the search field shows the kept text when the screen is built again.
class AccountListScreen : public QWidget
{
    Q_OBJECT

public:
    explicit AccountListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~AccountListScreen() override;

    enum class Page { loading, error, empty, rows };
    Page page() const;
    bool isFlat() const { return m_flat; }

    VSearchBar *searchBar() const { return m_search; }
    // The chip of a type; the "All" chip for none.
    AccountFilterChip *chip(const std::optional<QString> &type) const;
    AccountTreeView *view() const { return m_view; }
    AccountTreeModel *treeModel() const { return m_treeModel; }
    AccountListModel *listModel() const { return m_listModel; }
    VEmptyState *emptyState() const { return m_empty; }
    VText *errorText() const { return m_error; }
    VFloatingAddButton *addButton() const { return m_add; }

    void openAdd();
    void openEdit(const QString &id);
    void openDetail(const QString &id);
    // Refuses a system account at once; otherwise asks, deletes and says how it went.
    QCoro::Task<void> confirmDelete(Account account);

private:
    void chooseStream();
    void showStream();
    void refreshChips();
    void onTapped(const QModelIndex &index, int part);

    AppScope &m_scope;
    AccountListFilters &m_filters;
    VText *m_title;
    VSearchBar *m_search;
    QHash<QString, AccountFilterChip *> m_chips; // "" is "All"
    QStackedWidget *m_pages;
    QWidget *m_loading;
    VText *m_error;
    VEmptyState *m_empty;
    AccountTreeView *m_view;
    VFloatingAddButton *m_add;
    AccountStream *m_stream = nullptr;
    AccountTreeModel *m_treeModel = nullptr;
    AccountListModel *m_listModel = nullptr;
    bool m_flat = false;
    std::optional<QString> m_streamType;
    QString m_streamSearch;
};
