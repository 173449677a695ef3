#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class AppScope;
class DivergenceCardView;
class DivergenceListModel;
class DivergenceReportNotifier;
class QStackedLayout;
class QVBoxLayout;
class ReconcileActionBar;
class ReconcileProgressBanner;
class VButton;
class VEmptyState;
class VErrorState;
class VIconButton;
struct ReconcileBatchOutcome;

// The repair tool's page: it scans as soon as it opens, lists every difference between the
// device and the server as cards under the summary, fixes one from its card or its sheet and
// many from the bar at the bottom, tells each outcome in a snack bar and exports the report.
// Everything after a wait checks the page is still there before it touches it; a batch that
// outlives the page still records its attempt and rescans.
class ReconciliationScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ReconciliationScreen(AppScope &scope, QWidget *parent = nullptr);
    ~ReconciliationScreen() override;

    enum class View { absent, loading, error, data };
    View view() const { return m_view; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &entityFilter() const { return m_entity; }
    const std::optional<DivergenceCategory> &categoryFilter() const { return m_category; }

    VIconButton *exportButton() const { return m_export; }
    VIconButton *rescanButton() const { return m_rescan; }
    VEmptyState *emptyHint() const { return m_emptyHint; }
    VErrorState *errorState() const { return m_error; }
    DivergenceCardView *cards() const { return m_cards; }
    DivergenceListModel *cardModel() const { return m_model; }
    // Null while no batch runs, or when there is nothing to fix.
    ReconcileProgressBanner *progressBanner() const;
    ReconcileActionBar *actionBar() const { return m_actionBar; }

    // The filters, as the chips set them.
    void setEntityFilter(const std::optional<QString> &entity);
    void setCategoryFilter(const std::optional<DivergenceCategory> &category);

    // What the page's buttons do.
    QCoro::Task<void> runScan();
    QCoro::Task<void> applyOne(DivergencePtr divergence, bool confirmed = false);
    QCoro::Task<void> applyAllSafe();
    QCoro::Task<void> applyAllFixable();
    QCoro::Task<void> exportReport();
    QCoro::Task<void> openDetail(DivergencePtr divergence);

    // A batch's passes are this far apart; tests shorten it.
    void setPassPause(std::chrono::milliseconds pause) { m_passPause = pause; }

    // What a batch shows while it runs and when it ends, also shown alone by the scenes.
    void setProgress(const std::optional<ReconcileProgress> &progress);
    void showBatchSnack(const ReconcileBatchOutcome &outcome);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> runBatch(std::vector<DivergencePtr> divergences, bool confirmed);
    void showOutcomeSnack(const ReconcileResult &result);
    void refresh();
    void rebuildHeader();
    void rebuildActionBar();
    void setBusy(bool busy);
    void placeProgress();
    std::shared_ptr<const DivergenceReport> currentReport() const;

    AppScope &m_scope;
    std::shared_ptr<DivergenceReportNotifier> m_reports;
    View m_view = View::absent;
    bool m_busy = false;
    std::optional<QString> m_entity;
    std::optional<DivergenceCategory> m_category;
    std::optional<ReconcileProgress> m_progress;
    std::chrono::milliseconds m_passPause;

    VIconButton *m_export = nullptr;
    VIconButton *m_rescan = nullptr;
    QWidget *m_body = nullptr;
    QStackedLayout *m_stack = nullptr;
    VEmptyState *m_emptyHint = nullptr;
    QWidget *m_loading = nullptr;
    VErrorState *m_error = nullptr;
    DivergenceListModel *m_model = nullptr;
    DivergenceCardView *m_cards = nullptr;
    ReconcileProgressBanner *m_progressBanner = nullptr;
    QVBoxLayout *m_bottom = nullptr;
    ReconcileActionBar *m_actionBar = nullptr;
};
