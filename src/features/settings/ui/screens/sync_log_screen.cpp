/*
 * Shows the sync queue and activity log as two tabs of cards and lets failed changes be retried or
 * archived. One watched query feeds two models; each model's status signal leads to refresh, which
 * picks what both tabs show, sets the grid sizes and updates the pill and buttons. The grids then
 * call back for a card per row. The actions are coroutines that write to the queue through its DAO
 * and, apart from a closing snack bar, touch no widget: new rows come back through the models.
 * Their work goes on if the screen closes meanwhile.
 */
#include "features/settings/ui/screens/sync_log_screen.h"

#include "core/app_scope.h"
#include "core/db/watched_rows.h"
#include "core/sync/debug/sync_activity_notifier.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/theme/app_theme.h"
#include "features/settings/providers/sync_log_model.h"
#include "features/settings/ui/widgets/sync_item_tile.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_button_row.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_list_states.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_status_badge.h"

#include "sync_queue_table.h"

#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

SyncLogScreen::SyncLogScreen(AppScope &scope, QWidget *parent, Clock clock)
    : QWidget(parent), m_scope(scope), m_clock(std::move(clock))
{
    // The queue must exist before the models, which are given a reference to it, and the models
    // before the grids, whose builders capture them.
    setObjectName(QStringLiteral("syncLogScreen"));
    // Both models share this one watcher, so a single restart renews both tabs. The lambda holds
    // the scope by reference, as m_scope does, so the scope has to outlive the screen.
    m_queue = std::make_unique<WatchedRows<SyncQueueData>>(
        [&scope](WatchedRows<SyncQueueData>::Rows onRows, WatchedRows<SyncQueueData>::Failure onError) {
            return scope.syncQueueDao().watchAll(std::move(onRows), std::move(onError));
        });
    m_recent = new SyncLogModel(SyncLogModel::Kind::recent, *m_queue, scope.syncActivity(), this);
    m_failed = new SyncLogModel(SyncLogModel::Kind::failed, *m_queue, scope.syncActivity(), this);

    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar =
        buildScreenBar(this, words("Sync Log", "سجل المزامنة"), QStringLiteral("syncLogBack"), QStringLiteral("syncLogTitle"));
    auto *reloadButton = new VIconButton(VIcons::sync, words("Refresh", "تحديث"), VButtonVariant::ghost, this);
    reloadButton->setObjectName(QStringLiteral("syncLogReload"));
    reloadButton->setOnPressed([this] { reload(); });
    bar.row->addWidget(reloadButton);
    column->addLayout(bar.row);
    auto *f5 = new QShortcut(QKeySequence::Refresh, this);
    connect(f5, &QShortcut::activated, this, &SyncLogScreen::reload);

    const QColor muted = AppTheme::of(this).colorScheme.onSurfaceVariant;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("syncLogTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(VIcon::toIcon(VIcons::clock, muted), words("Recent", "الأخيرة"));
    m_tabs->addTab(VIcon::toIcon(VIcons::alert, muted), words("Failed", "الفاشلة"));
    // The pill starts outside the tab row and hidden; refresh puts it on the failed tab once there
    // is a number to show.
    m_pill = new VStatusBadge(QString(), VBadgeStatus::failed, VBadgeVariant::dangerSolid, m_tabs);
    m_pill->setObjectName(QStringLiteral("syncLogFailedPill"));
    m_pill->hide();
    column->addWidget(m_tabs);

    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    // The outer lambda may capture by reference because it is used only inside this constructor.
    // The row builder it makes stays with the grid, so that one copies the model pointer and the
    // retry flag.
    const auto makeGrid = [&](SyncLogModel *model, bool offerRetry, const QString &name) {
        auto *grid = new AdaptiveItemGrid(
            modes, QStringLiteral("sync_log"),
            [this, model, offerRetry](int index, QWidget *rowParent) {
                return buildTile(*model, index, rowParent, offerRetry);
            },
            QMargins(side, 12, side, side), nullptr);
        // The grid is given the shared view mode store, but the cards here are pinned to a plain
        // list.
        grid->setFixedMode(ListViewMode::list);
        grid->setObjectName(name);
        return grid;
    };
    auto *pages = new QStackedWidget(this);
    m_recentGrid = makeGrid(m_recent, false, QStringLiteral("syncLogRecentList"));
    m_recentStates = new VListStates(QStringLiteral("syncLogRecent"), m_recentGrid, pages);
    m_recentStates->emptyState()->setTitle(words("No sync activity", "لا يوجد نشاط مزامنة"));
    m_recentStates->emptyState()->setMessage(
        words("Operations from the last hour will appear here", "عمليات الساعة الأخيرة ستظهر هنا"));
    m_recentStates->emptyState()->setDsIcon(VIcons::sync);
    m_recentStates->emptyState()->setTone(VEmptyTone::neutral);
    m_recentStates->setOnRetry([this] { reload(); });
    pages->addWidget(m_recentStates);

    auto *failedPage = new QWidget(pages);
    auto *failedColumn = new QVBoxLayout(failedPage);
    failedColumn->setContentsMargins(0, 0, 0, 0);
    failedColumn->setSpacing(0);
    m_failedActions = new VButtonRow(VButtonRow::Shares::equal, 12, QMargins(side, 12, side, 0), failedPage);
    m_retryAll = new VButton(words("Retry All", "إعادة محاولة الكل"), VButtonVariant::primary, VButtonSize::md,
                             m_failedActions);
    m_retryAll->setObjectName(QStringLiteral("syncLogRetryAll"));
    m_retryAll->setDsIcon(VIcons::sync);
    m_retryAll->setFullWidth(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without its handle.
    m_retryAll->setOnPressed([this] { (void)retryAll(); });
    m_archiveAll = new VButton(words("Archive All", "أرشفة الكل"), VButtonVariant::outlined, VButtonSize::md,
                               m_failedActions);
    m_archiveAll->setObjectName(QStringLiteral("syncLogArchiveAll"));
    m_archiveAll->setDsIcon(VIcons::download);
    m_archiveAll->setColor(AppTheme::of(this).colorScheme.error);
    m_archiveAll->setFullWidth(true);
    m_archiveAll->setOnPressed([this] { confirmArchiveAll(); });
    m_failedActions->addButton(m_retryAll);
    m_failedActions->addButton(m_archiveAll);
    failedColumn->addWidget(m_failedActions);
    m_failedGrid = makeGrid(m_failed, true, QStringLiteral("syncLogFailedList"));
    m_failedStates = new VListStates(QStringLiteral("syncLogFailed"), m_failedGrid, failedPage);
    m_failedStates->emptyState()->setTitle(words("All synced!", "الكل متزامن!"));
    m_failedStates->emptyState()->setMessage(words("No failed operations — everything is up to date",
                                                   "لا توجد عمليات فاشلة — كل شيء محدّث"));
    m_failedStates->emptyState()->setDsIcon(VIcons::check);
    m_failedStates->emptyState()->setTone(VEmptyTone::neutral);
    m_failedStates->setOnRetry([this] { reload(); });
    failedColumn->addWidget(m_failedStates, 1);
    pages->addWidget(failedPage);
    column->addWidget(pages, 1);
    // Tab index is used directly as page index, so pages must be added in the order of the tabs:
    // recent at 0, failed at 1.
    connect(m_tabs, &QTabBar::currentChanged, pages, &QStackedWidget::setCurrentIndex);

    // Connected only now because refresh reads the grids, states, buttons and pill, whose pointers
    // have no value until they are built above.
    connect(m_recent, &SyncLogModel::statusChanged, this, &SyncLogScreen::refresh);
    connect(m_failed, &SyncLogModel::statusChanged, this, &SyncLogScreen::refresh);
    // Shows the models' present state straight away instead of waiting for their first signal.
    refresh();
}

// Defined here because the header only forward declares WatchedRows and SyncQueueData, and the
// unique_ptr needs the complete type to delete its object.
SyncLogScreen::~SyncLogScreen() = default;

// Both texts are read as UTF-8, and this widget's locale decides between them. It needs a live
// screen, so the coroutines call it before they first suspend.
QString SyncLogScreen::words(const char *english, const char *arabic) const
{
    return ResponsiveContext::localized(this, QString::fromUtf8(english), QString::fromUtf8(arabic));
}

// Serves the refresh button, the F5 shortcut and the retry of both tabs' error views. It changes
// no widget itself; the outcome arrives through the models and refresh.
void SyncLogScreen::reload()
{
    m_queue->restart();
}

// Brings both tabs in line with their models, whichever of the two has signalled. It can be called
// repeatedly, since the pill is moved only when its number differs.
void SyncLogScreen::refresh()
{
    const auto follow = [this](SyncLogModel *model, VListStates *states, AdaptiveItemGrid *grid) {
        const QString error = model->status() == ListStatus::error ? ResponsiveContext::failureText(this, model->error())
                                                                   : QString();
        // The states widget decides between the list and its other views; the grid gets a new
        // count only when the rows are really on show.
        if (states->show(model->status(), model->rowCount(), error) == VListStates::View::rows)
            grid->setItemCount(model->rowCount());
    };
    follow(m_recent, m_recentStates, m_recentGrid);
    follow(m_failed, m_failedStates, m_failedGrid);
    // While the failed model is loading or in error this counts as 0, so the action buttons and
    // the pill disappear along with the list.
    const int failed = m_failed->status() == ListStatus::rows ? m_failed->rowCount() : 0;
    m_failedActions->setVisible(failed > 0);
    // The tab bar hides a button it lets go of and lays its tabs out only when one is set, so
    // the pill is taken off and put back whenever its number changes.
    const QString number = QString::number(failed);
    // Whether the pill is in place is read from the tab bar itself, so there is no separate flag
    // to keep in step.
    const bool shown = m_tabs->tabButton(failedTabIndex, QTabBar::RightSide) != nullptr;
    // Going from 3 to 2 takes the pill off here and puts it back below with the new number.
    // Staying at 3 skips both steps, and reaching 0 only takes it off.
    if (shown && (failed == 0 || m_pill->label() != number))
        m_tabs->setTabButton(failedTabIndex, QTabBar::RightSide, nullptr);
    if (failed > 0 && (!shown || m_pill->label() != number)) {
        m_pill->setLabel(number);
        // The tab bar lays out by the button's size, so the pill is resized to its new text before
        // it is handed over.
        m_pill->adjustSize();
        m_tabs->setTabButton(failedTabIndex, QTabBar::RightSide, m_pill);
    }
}

QWidget *SyncLogScreen::buildTile(const SyncLogModel &model, int index, QWidget *parent, bool offerRetry)
{
    // An index outside the model's current rows yields an empty widget, so the grid still gets
    // something to place.
    if (index < 0 || index >= model.rowCount())
        return new QWidget(parent);
    const SyncLogEntry &entry = model.entry(index);
    // Left empty for the recent tab, which makes the tile leave out its retry button.
    std::function<void()> onRetry;
    if (offerRetry) {
        QPointer<SyncLogScreen> self(this);
        // The entry is copied into the callback, so a later press does not depend on the model
        // still holding that row. The guarded pointer makes the press do nothing once the screen
        // is gone.
        onRetry = [self, entry] {
            if (self)
                (void)self->retryItem(entry);
        };
    }
    return new SyncItemTile(entry, ResponsiveContext::isRtl(this), m_clock(), std::move(onRetry), parent);
}

QCoro::Task<void> SyncLogScreen::retryAll()
{
    QPointer<SyncLogScreen> self(this);
    // After the wait this screen may have been deleted, and m_scope with it, so the reference and
    // the label are taken beforehand.
    AppScope &scope = m_scope;
    const QString label = m_retryAll->label();
    auto retried = scope.syncQueueDao().retryAllFailed();
    const int count = co_await retried;
    // Outside the check below, so the requeued changes are pushed even if the screen was closed
    // during the wait.
    scope.syncEngine().requestPush();
    if (self)
        VSnackBar::show(self, label + u": "_qs + QString::number(count));
}

// Only opens the question; archiving starts later, from the dialog's answer. The dialog is
// returned so a caller can follow it, and null means none was opened.
VConfirmDialog *SyncLogScreen::confirmArchiveAll()
{
    VConfirmOptions options;
    options.destructive = true;
    options.confirmLabel = words("Archive", "أرشفة");
    options.cancelLabel = words("Cancel", "إلغاء");
    VConfirmDialog *dialog = VConfirmDialog::open(this,
                                                  words("This will archive all failed items. You can view them later for debugging.",
                                                        "سيتم أرشفة جميع العناصر الفاشلة. يمكنك مراجعتها لاحقاً."),
                                                  words("Archive All", "أرشفة الكل"), options);
    if (!dialog)
        return nullptr;
    dialog->setObjectName(QStringLiteral("syncLogArchiveDialog"));
    QPointer<SyncLogScreen> self(this);
    // With this screen as context, Qt drops the connection when the screen is destroyed. A
    // declined answer changes nothing.
    connect(dialog, &VConfirmDialog::answered, this, [self](bool confirmed) {
        if (confirmed && self)
            (void)self->archiveAll();
    });
    return dialog;
}

// Archives the failed rows and reports how many, for example "Archive: 4". Unlike the retries it
// asks for no push, because nothing was put back in line.
QCoro::Task<void> SyncLogScreen::archiveAll()
{
    QPointer<SyncLogScreen> self(this);
    const QString label = words("Archive", "أرشفة");
    auto archived = m_scope.syncQueueDao().archiveFailed();
    const int count = co_await archived;
    if (self)
        VSnackBar::show(self, label + u": "_qs + QString::number(count));
}

// Takes the entry by value so that it lives in the coroutine's own frame: retrying can change the
// list and destroy the card whose callback held the original.
QCoro::Task<void> SyncLogScreen::retryItem(SyncLogEntry entry)
{
    QPointer<SyncLogScreen> self(this);
    AppScope &scope = m_scope;
    const QString syncing = words("Syncing...", "جاري المزامنة...");
    // The queue is read afresh because the card may be out of date and retryOne needs the row's
    // id, which is looked up here by entity.
    auto read = scope.syncQueueDao().getAll();
    const std::vector<SyncQueueData> rows = co_await read;
    // The first failed row of the entity is taken. With row 4 completed and row 7 failed for the
    // same entity, 7 is retried. An entry without an entity id matches nothing, and testing that
    // first keeps the optional from being read when empty.
    const auto row = std::find_if(rows.begin(), rows.end(), [&entry](const SyncQueueData &r) {
        return entry.entityId && r.entityId == *entry.entityId && r.status == u"failed";
    });
    // If the row has gone or is no longer failed, the queue is left as it is and no push is
    // requested.
    if (row != rows.end()) {
        auto retried = scope.syncQueueDao().retryOne(row->id);
        co_await retried;
        scope.syncEngine().requestPush();
    }
    if (self)
        VSnackBar::show(self, syncing);
}
