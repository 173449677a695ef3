#pragma once

#include "core/db/date_time.h"
#include "core/sync/debug/sync_log_entry.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class AdaptiveItemGrid;
class AppScope;
class QTabBar;
class SyncLogModel;
class VButton;
class VButtonRow;
class VConfirmDialog;
class VListStates;
class VStatusBadge;
class WatchedRowsBase;
struct SyncQueueData;
template <typename Row> class WatchedRows;

// "Sync Log": what synchronisation did lately (the activity log and the queue's rows) and the
// changes that failed, each explained, with Retry All, Archive All and a failed card's retry.
// Everything shown follows the queue and the activity log as they change.
class SyncLogScreen : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    static constexpr int recentTabIndex = 0;
    static constexpr int failedTabIndex = 1;

    // The clock gives the cards' "5m ago".
    explicit SyncLogScreen(AppScope &scope, QWidget *parent = nullptr, Clock clock = &DateTime::now);
    ~SyncLogScreen() override;

    QTabBar *tabBar() const { return m_tabs; }
    SyncLogModel *recentModel() const { return m_recent; }
    SyncLogModel *failedModel() const { return m_failed; }
    VListStates *recentStates() const { return m_recentStates; }
    VListStates *failedStates() const { return m_failedStates; }
    AdaptiveItemGrid *recentGrid() const { return m_recentGrid; }
    AdaptiveItemGrid *failedGrid() const { return m_failedGrid; }
    VButton *retryAllButton() const { return m_retryAll; }
    VButton *archiveAllButton() const { return m_archiveAll; }
    VButtonRow *failedActions() const { return m_failedActions; }
    // The failed tab's number; hidden at none.
    VStatusBadge *failedPill() const { return m_pill; }

    // Watches the queue afresh (what pulling the list down does).
    void reload();
    // Asks, then archives every failed change; the dialog, or null.
    VConfirmDialog *confirmArchiveAll();

private:
    void refresh();
    QWidget *buildTile(const SyncLogModel &model, int index, QWidget *parent, bool offerRetry);
    QCoro::Task<void> retryAll();
    QCoro::Task<void> archiveAll();
    QCoro::Task<void> retryItem(SyncLogEntry entry);
    QString words(const char *english, const char *arabic) const;

    AppScope &m_scope;
    Clock m_clock;
    std::unique_ptr<WatchedRows<SyncQueueData>> m_queue;
    SyncLogModel *m_recent;
    SyncLogModel *m_failed;
    QTabBar *m_tabs;
    VStatusBadge *m_pill;
    VListStates *m_recentStates;
    VListStates *m_failedStates;
    AdaptiveItemGrid *m_recentGrid;
    AdaptiveItemGrid *m_failedGrid;
    VButtonRow *m_failedActions;
    VButton *m_retryAll;
    VButton *m_archiveAll;
};
