#pragma once

#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class AppScope;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class StockTakeCountDelegate;
class StockTakeItemsModel;
class VButton;
class VEmptyState;
class VIconButton;
class VText;

// Counting one stock take: its lines with the expected quantity, plus, minus and a count field
// each, the variance graded by colour, a search over the names (a scanned code searches too),
// the bottom bar's figures over all lines, and completing or cancelling the stock take.
class StockTakeCountScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VListStates::View;

    StockTakeCountScreen(AppScope &scope, QString id, QWidget *parent = nullptr);
    ~StockTakeCountScreen() override;

    const QString &stockTakeId() const { return m_id; }
    StockTakeItemsModel *model() const { return m_model; }
    StockTakeCountDelegate *cards() const { return m_cards; }
    QListView *listView() const { return m_list; }
    View view() const { return m_states->view(); }
    VText *title() const { return m_title; }
    QLineEdit *searchField() const { return m_search; }
    VIconButton *searchToggle() const { return m_searchToggle; }
    VIconButton *scanButton() const { return m_scan; }
    VIconButton *moreButton() const { return m_more; }
    QMenu *moreMenu() const { return m_menu; }
    QWidget *bottomBar() const { return m_bar; }
    // "total", "matched", "variance".
    VText *statValue(const QString &key) const;
    VButton *completeButton() const { return m_complete; }
    QLabel *errorText() const { return m_states->errorText(); }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    bool isCompleting() const { return m_completing; }

    // The places of a row's parts in the list's viewport.
    QRect plusRect(int row) const;
    QRect minusRect(int row) const;
    QRect fieldRect(int row) const;

    void setSearchShown(bool shown);
    QCoro::Task<void> scanBarcode();
    QCoro::Task<void> completeStockTake();
    QCoro::Task<void> cancelStockTake();
    // The confirmation the complete dialog asks, for lines whose count is 0 while the system
    // holds some.
    QString completeQuestion(int uncounted) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBottomBar();
    void refreshState();
    void refreshFigures();
    void relayout();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_id;
    StockTakeItemsModel *m_model;
    StockTakeCountDelegate *m_cards;
    VText *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    VIconButton *m_searchToggle = nullptr;
    VIconButton *m_scan = nullptr;
    VIconButton *m_more = nullptr;
    QMenu *m_menu = nullptr;
    VListStates *m_states = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_bar = nullptr;
    VText *m_total = nullptr;
    VText *m_matched = nullptr;
    VText *m_variance = nullptr;
    VButton *m_complete = nullptr;
    bool m_completing = false;
};
