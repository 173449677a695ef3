#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class ContactSearch;
class ContactTypeFilter;
class ListViewModeAction;
class ListViewModeStore;
class QMenu;
class QToolButton;
class QueryWatch;
class SearchableListPage;
class VChip;
class VIconButton;
class VText;

// "Contacts": the register searched and filtered by role, laid out in the remembered view mode.
// A card opens the contact; swiping it asks to delete it; the menu leads to the CSV import and
// export. The search text and the role filter are kept for the process, and the bar shows the
// kept text when the screen comes back.
class ContactListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "contacts";

    explicit ContactListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~ContactListScreen() override;

    SearchableListPage *page() const { return m_page; }
    VText *title() const { return m_title; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    QToolButton *menuButton() const { return m_menuButton; }
    QMenu *menu() const { return m_menu; }
    VIconButton *addButton() const { return m_add; }
    // "all", "customer", "supplier" or "employee".
    VChip *chip(const QString &key) const;
    // The contacts shown now, in their order.
    const std::vector<Contact> &rows() const { return m_rows; }

    // Asks to delete the contact, as a swipe on its card does.
    QCoro::Task<void> confirmDelete(Contact contact);
    void openAdd();
    void openDetail(const Contact &contact);
    void openImport();
    void openExport();
    // Reads the list again with the same search and filter (pull to refresh).
    void refresh();

private:
    QWidget *buildChips();
    void refreshChips();
    void restart();
    QWidget *buildItem(int index, QWidget *parent);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ListViewModeStore &m_modes;
    ContactSearch &m_search;
    ContactTypeFilter &m_filter;
    VText *m_title;
    ListViewModeAction *m_viewMode;
    QToolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    SearchableListPage *m_page;
    VIconButton *m_add;
    std::map<QString, VChip *> m_chips;
    std::unique_ptr<QueryWatch> m_watch;
    std::vector<Contact> m_rows;
};
