#pragma once

#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_list_states.h"

#include <QWidget>

#include <map>

class AppScope;
class ListViewModeAction;
class QListView;
class VIconButton;
class VoucherCardDelegate;
class VoucherFilterChip;
class VoucherListFilters;
class VoucherListModel;
class VSearchBar;
class VText;

// "Voucher List": the vouchers of this device, newest first, searched by number and filtered by
// type and status (filters kept for the run), as cards laid out by the view mode. A card opens
// the voucher's detail; the add button offers the three ways to make a voucher.
class VoucherListScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "vouchers";
    using View = VListStates::View;

    explicit VoucherListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~VoucherListScreen() override;

    VoucherListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    VSearchBar *searchBar() const { return m_search; }
    VIconButton *searchToggle() const { return m_searchToggle; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    VIconButton *addButton() const { return m_add; }
    bool isSearchOpen() const { return m_searchOpen; }
    View view() const { return m_states->view(); }
    // "all" or a type code; "all" or a status.
    VoucherFilterChip *typeChip(const QString &key) const;
    VoucherFilterChip *statusChip(const QString &key) const;
    // The cell of one card, as laid out for the current mode.
    QSize cellSize() const;

    void setSearchOpen(bool open);
    void openMenu();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildChips();
    void refreshChips();
    void refreshState();
    void relayout();
    void openVoucher(const QModelIndex &index);

    AppScope &m_scope;
    VoucherListFilters &m_filters;
    ListViewModeStore &m_modes;
    VoucherListModel *m_model;
    VoucherCardDelegate *m_delegate;
    VText *m_title;
    VSearchBar *m_search;
    VIconButton *m_searchToggle;
    ListViewModeAction *m_viewMode;
    QListView *m_list;
    VListStates *m_states = nullptr;
    VIconButton *m_add;
    std::map<QString, VoucherFilterChip *> m_typeChips;
    std::map<QString, VoucherFilterChip *> m_statusChips;
    bool m_searchOpen = false;
};
