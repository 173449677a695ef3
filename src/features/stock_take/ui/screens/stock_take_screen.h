#pragma once

#include "shared/widgets/v_list_states.h"

#include <QCoroTask>
#include <QWidget>

class AdaptiveItemGrid;
class AppScope;
class ListViewModeAction;
class QLabel;
class QMenu;
class StockTakeListModel;
class VEmptyState;
class VIconButton;
class VText;

// The stock takes, newest date first, narrowed by status; a card opens the count of one in
// progress or the report of a completed one, and deletes one not completed. The add button
// starts a new stock take.
class StockTakeScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char *screenKey = "stock_takes";
    using View = VListStates::View;

    explicit StockTakeScreen(AppScope &scope, QWidget *parent = nullptr);
    ~StockTakeScreen() override;

    StockTakeListModel *model() const { return m_model; }
    AdaptiveItemGrid *grid() const { return m_grid; }
    VIconButton *filterButton() const { return m_filter; }
    // Entries "all", "in_progress", "completed", "cancelled".
    QMenu *filterMenu() const { return m_menu; }
    ListViewModeAction *viewModeAction() const { return m_viewMode; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    QLabel *errorText() const { return m_states->errorText(); }
    VIconButton *addButton() const { return m_add; }
    View view() const { return m_states->view(); }

    // The deletion the card's button starts: asks, then deletes. Tests call it directly.
    QCoro::Task<void> confirmDelete(QString id, QString reference);

private:
    void refreshState();
    void open(int row);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    StockTakeListModel *m_model;
    VText *m_title = nullptr;
    ListViewModeAction *m_viewMode = nullptr;
    VIconButton *m_filter = nullptr;
    QMenu *m_menu = nullptr;
    VListStates *m_states = nullptr;
    AdaptiveItemGrid *m_grid = nullptr;
    VIconButton *m_add = nullptr;
};
