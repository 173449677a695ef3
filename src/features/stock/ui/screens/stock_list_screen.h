#pragma once

#include "shared/widgets/v_list_states.h"

#include <QWidget>

class AppScope;
class QLineEdit;
class QListView;
class StockCardDelegate;
class StockListModel;
class StockSummaryCard;
class VChip;
class VEmptyState;
class VIconButton;
class VText;
class QLabel;
class VButton;

// The stock of the active products with three summary figures, a choice between all stock and
// the products low on stock, a search in the bar and a sort menu. Tapping a product opens the
// adjustment sheet; a product with variants opens into its variants instead.
class StockListScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VListStates::View;

    StockListScreen(AppScope &scope, QWidget *parent = nullptr);
    ~StockListScreen() override;

    StockListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    VText *title() const { return m_title; }
    QLineEdit *searchField() const { return m_search; }
    bool isSearchOpen() const { return m_searchOpen; }
    VIconButton *searchButton() const { return m_searchButton; }
    VIconButton *sortButton() const { return m_sortButton; }
    StockSummaryCard *summaryCard(int index) const;
    QWidget *summaryRow() const { return m_summaryRow; }
    VChip *allTab() const { return m_allTab; }
    VChip *lowTab() const { return m_lowTab; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    QLabel *errorText() const { return m_states->errorText(); }
    VButton *retryButton() const { return m_states->retryButton(); }
    View view() const { return m_states->view(); }

    // What tapping the row does: opens the product's variants or its adjustment sheet.
    void activate(int row);
    // The sort menu's entries in order, as their labels read.
    QStringList sortLabels() const;
    void chooseSort(int entry);
    void setSearchOpen(bool open);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildBar();
    QWidget *buildSummary();
    QWidget *buildTabs();
    QWidget *buildStates();
    void refreshSummary();
    void refreshTabs();
    void refreshState();
    void relayout();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    StockListModel *m_model;
    StockCardDelegate *m_cards;
    VText *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    bool m_searchOpen = false;
    VIconButton *m_searchButton = nullptr;
    VIconButton *m_sortButton = nullptr;
    QWidget *m_summaryRow = nullptr;
    QWidget *m_summaryLoading = nullptr;
    StockSummaryCard *m_summary[3] = {};
    VChip *m_allTab = nullptr;
    VChip *m_lowTab = nullptr;
    VListStates *m_states = nullptr;
    QWidget *m_listPage = nullptr;
    QListView *m_list = nullptr;
};
