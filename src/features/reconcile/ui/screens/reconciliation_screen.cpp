/*
 * Shows the current divergence report with filters and lets the user rescan, fix one or many
 * divergences and export the report. The notifier's changed() signal drives the display: refresh()
 * picks the page for its status and rebuilds the header and the action bar, so the coroutines that
 * scan or fix never paint a report themselves. m_busy is the shared gate that scan, fixes and
 * export test before they start. These coroutines can outlive the screen, so after each wait they
 * go through a QPointer before touching it.
 */
#include "features/reconcile/ui/screens/reconciliation_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/theme/divergence_colors.h"
#include "features/reconcile/data/divergence_reconciler.h"
#include "features/reconcile/data/divergence_report_notifier.h"
#include "features/reconcile/data/reconcile_batch_run.h"
#include "features/reconcile/data/reconcile_history.h"
#include "features/reconcile/data/reconcile_report_exporter.h"
#include "features/reconcile/ui/widgets/category_chips.h"
#include "features/reconcile/ui/widgets/divergence_card_view.h"
#include "features/reconcile/ui/widgets/divergence_detail_sheet.h"
#include "features/reconcile/ui/widgets/divergence_list_model.h"
#include "features/reconcile/ui/widgets/entity_filter_bar.h"
#include "features/reconcile/ui/widgets/in_sync_banner.h"
#include "features/reconcile/ui/widgets/reconcile_action_bar.h"
#include "features/reconcile/ui/widgets/reconcile_note.h"
#include "features/reconcile/ui/widgets/reconcile_progress_banner.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "features/reconcile/ui/widgets/summary_header.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_error_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"

#include <QCoroTimer>
#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The centred spinner over "Comparing the data with the server...".
QWidget *buildLoading(QWidget *parent)
{
    const ReconcileWords words(parent);
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("reconcileLoading"));
    auto *column = new QVBoxLayout(page);
    // Equal stretches here and at the end hold the spinner and its text in the middle of the
    // height.
    column->addStretch(1);
    column->addWidget(new VSpinner(32, page), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto *text =
        new VText(words.scanning(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), page);
    text->setObjectName(QStringLiteral("reconcileLoadingText"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

} // namespace

// Builds the parts that last as long as the screen. The header above the cards and the action bar
// depend on the report and are made in rebuildHeader() and rebuildActionBar().
ReconciliationScreen::ReconciliationScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_reports(scope.service<DivergenceReportNotifier>()),
      m_passPause(ReconcileBatchRun::passPause)
{
    setObjectName(QStringLiteral("ReconciliationScreen"));
    const ReconcileWords words(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar =
        buildScreenBar(this, words.screenTitle(), QStringLiteral("reconcileBack"), QStringLiteral("reconcileTitle"));
    m_export = new VIconButton(VIcons::upload, words.exportTooltip(), VButtonVariant::ghost, this);
    m_export->setObjectName(QStringLiteral("reconcileExport"));
    // The returned task is dropped on purpose, here and in the other handlers: a QCoro task starts
    // at once and runs on without its handle. Nobody sees an exception from it, so a coroutine has
    // to report its own failures.
    m_export->setOnPressed([this] { (void)exportReport(); });
    bar.row->addWidget(m_export);
    m_rescan = new VIconButton(VIcons::sync, words.rescanTooltip(), VButtonVariant::ghost, this);
    m_rescan->setObjectName(QStringLiteral("reconcileRescan"));
    m_rescan->setOnPressed([this] { (void)runScan(); });
    bar.row->addWidget(m_rescan);
    column->addLayout(bar.row);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("reconcileBody"));
    // The action bar under the body comes and goes with each report: the banner follows the
    // body's bottom edge, not the page's.
    m_body->installEventFilter(this);
    // Holds the four pages, hint, spinner, error and cards, of which refresh() shows one at a
    // time.
    m_stack = new QStackedLayout(m_body);

    m_emptyHint = new VEmptyState(words.emptyHint(), m_body);
    m_emptyHint->setObjectName(QStringLiteral("reconcileEmptyHint"));
    m_emptyHint->setDsIcon(VIcons::exchange);
    m_emptyHint->setActionLabel(words.startScan());
    m_emptyHint->setOnAction([this] { (void)runScan(); });
    m_stack->addWidget(m_emptyHint);

    m_loading = buildLoading(m_body);
    m_stack->addWidget(m_loading);

    m_error = new VErrorState(QStringLiteral("reconcile"), words.scanFailed(), words.retry(), m_body);
    m_error->setOnRetry([this] { (void)runScan(); });
    m_stack->addWidget(m_error);

    m_model = new DivergenceListModel(this);
    m_cards = new DivergenceCardView(m_model, m_body);
    m_cards->setObjectName(QStringLiteral("reconcileCards"));
    // Only rows of severity safe get the quick fix, as it runs without asking. It therefore passes
    // confirmed as false below, while a fix chosen in the detail sheet passes true.
    m_cards->setQuickFixTest(
        [this](int row) { return m_model->divergenceAt(row).severity == DivergenceSeverity::safe; });
    m_cards->setOnCardTap([this](int row) { (void)openDetail(m_model->divergencePtrAt(row)); });
    m_cards->setOnQuickFix([this](int row) { (void)applyOne(m_model->divergencePtrAt(row), false); });
    m_stack->addWidget(m_cards);
    column->addWidget(m_body, 1);

    m_bottom = new QVBoxLayout;
    m_bottom->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_bottom);

    // With this as the context object, Qt drops the connection when the screen is destroyed,
    // though the notifier lives on.
    connect(m_reports.get(), &DivergenceReportNotifier::changed, this, &ReconciliationScreen::refresh);
    // Shows whatever status the notifier already has without waiting for a signal. It needs all
    // four pages, m_cards and m_bottom, so it has to come after them.
    refresh();
    // The first scan starts once the page is on screen and leaves the page's buttons enabled.
    QTimer::singleShot(0, this, [reports = m_reports] { (void)reports->runDivergenceScan(); });
}

ReconciliationScreen::~ReconciliationScreen() = default;

// Null while no progress is set, even if the hidden banner widget still exists for its next use.
ReconcileProgressBanner *ReconciliationScreen::progressBanner() const
{
    return m_progress ? m_progressBanner : nullptr;
}

// Gives a report only in the data status. While a scan is loading or has failed the callers get
// null, so no batch can start from a report that is not on screen.
std::shared_ptr<const DivergenceReport> ReconciliationScreen::currentReport() const
{
    return m_reports->status() == DivergenceReportNotifier::Status::data ? m_reports->report() : nullptr;
}

// Brings page, header and action bar in line with the notifier. It may run in the middle of a fix
// or batch, as their rescans change the status too.
void ReconciliationScreen::refresh()
{
    switch (m_reports->status()) {
    case DivergenceReportNotifier::Status::absent:
        m_view = View::absent;
        m_stack->setCurrentWidget(m_emptyHint);
        break;
    case DivergenceReportNotifier::Status::loading:
        m_view = View::loading;
        m_stack->setCurrentWidget(m_loading);
        break;
    case DivergenceReportNotifier::Status::error:
        m_view = View::error;
        m_error->setText(m_reports->error());
        m_stack->setCurrentWidget(m_error);
        break;
    case DivergenceReportNotifier::Status::data:
        m_view = View::data;
        // Fills the cards before their page comes up, so the previous report is not shown first.
        rebuildHeader();
        m_stack->setCurrentWidget(m_cards);
        break;
    }
    // Needed for every status: without a current report it just takes the old bar away.
    rebuildActionBar();
}

// Builds a new header for each report and each filter change, so that the chips always reflect the
// summary and the filters in force.
void ReconciliationScreen::rebuildHeader()
{
    const std::shared_ptr<const DivergenceReport> report = currentReport();
    if (!report)
        return;
    const DivergenceSummary &summary = report->summary;
    // Has no parent yet and so cannot inherit the layout direction; it is set by hand from the
    // screen.
    auto *header = new QWidget;
    header->setLayoutDirection(layoutDirection());
    auto *column = new QVBoxLayout(header);
    const int side = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(side, 8, side, 0);
    column->setSpacing(12);
    // Past the cards' width the header's rows stand centred over the cards, as wide as they are.
    column->setAlignment(Qt::AlignHCenter);
    auto *summaryHeader = new SummaryHeader(summary, header);
    summaryHeader->setMaximumWidth(DivergenceCardView::maxCardWidth);
    column->addWidget(summaryHeader, 0, Qt::AlignHCenter);
    // The chips hold a guarded pointer, so a choice that arrives after the screen is gone does
    // nothing.
    QPointer<ReconciliationScreen> self(this);
    auto *chips = new CategoryChips(
        summary, m_category,
        [self](std::optional<DivergenceCategory> category) {
            if (self)
                self->setCategoryFilter(category);
        },
        header);
    chips->setMaximumWidth(DivergenceCardView::maxCardWidth);
    column->addWidget(chips);
    auto *entities = new EntityFilterBar(
        summary, m_entity,
        [self](std::optional<QString> entity) {
            if (self)
                self->setEntityFilter(entity);
        },
        header);
    entities->setMaximumWidth(DivergenceCardView::maxCardWidth);
    column->addWidget(entities);
    // A filter choice gets here from a chip inside the very header being replaced.
    m_cards->setHeader(header);
    // The banner says device and server agree, so it only stands for a report without
    // differences; filters that leave no card show the empty room under the chips.
    m_cards->setEmptyBanner(report->divergences.empty() ? new InSyncBanner(this) : nullptr);
    // m_entity and m_category belong to the screen, so a filter survives a rescan and is applied
    // to the new report as well.
    m_model->setReport(report, m_entity, m_category);
}

void ReconciliationScreen::rebuildActionBar()
{
    if (m_actionBar) {
        // Leaves the layout at once but is deleted later, because this can run while one of the
        // bar's own button handlers is still on the stack.
        m_bottom->removeWidget(m_actionBar);
        m_actionBar->deleteLater();
        // Cleared so that setBusy() does not reach a bar that is about to be deleted.
        m_actionBar = nullptr;
    }
    const std::shared_ptr<const DivergenceReport> report = currentReport();
    // The fixable count is taken over the whole report, so filters neither hide nor show the bar.
    if (!report || ReconcileActionBar::fixableCount(*report) == 0)
        return;
    // A batch's rescan delivers its report while m_busy is still true. The new bar takes that
    // state from the start, or its buttons would be usable before the batch has ended.
    m_actionBar = new ReconcileActionBar(
        *report, m_busy, [this] { (void)applyAllSafe(); }, [this] { (void)applyAllFixable(); }, this);
    m_bottom->addWidget(m_actionBar);
}

void ReconciliationScreen::setEntityFilter(const std::optional<QString> &entity)
{
    m_entity = entity;
    rebuildHeader();
}

void ReconciliationScreen::setCategoryFilter(const std::optional<DivergenceCategory> &category)
{
    m_category = category;
    rebuildHeader();
}

// A plain flag, not a counter: each operation that sets it has to clear it itself, and one false
// releases everything. Disabling the buttons only shows the state; the gate is the test of m_busy
// at the top of each operation.
void ReconciliationScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_export->setEnabled(!busy);
    m_rescan->setEnabled(!busy);
    if (m_actionBar)
        m_actionBar->setBusy(busy);
}

// An empty value hides the banner but keeps the widget, which is created on first use and then
// reused.
void ReconciliationScreen::setProgress(const std::optional<ReconcileProgress> &progress)
{
    m_progress = progress;
    if (!progress) {
        if (m_progressBanner)
            m_progressBanner->hide();
        return;
    }
    // A child of the body but not a page of the stack, so it lies over the current page and no
    // layout places it.
    if (!m_progressBanner)
        m_progressBanner = new ReconcileProgressBanner(m_body);
    m_progressBanner->setProgress(progress->step, progress->total, progress->label);
    // Placed before it is shown, so it does not appear at an old position; raised last, since
    // switching pages can put a page on top of it.
    placeProgress();
    m_progressBanner->show();
    m_progressBanner->raise();
}

// Spans the body's full width along its bottom edge: with a body 600 high and a hint of 56 the
// banner starts at 544. Does nothing until the banner exists.
void ReconciliationScreen::placeProgress()
{
    if (!m_progressBanner)
        return;
    const int height = m_progressBanner->sizeHint().height();
    m_progressBanner->setGeometry(0, m_body->height() - height, m_body->width(), height);
}

void ReconciliationScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeProgress();
}

bool ReconciliationScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Catches what resizeEvent() misses: when the action bar goes away, the body grows while the
    // screen keeps its size. The event is passed on, so the body still handles it.
    if (watched == m_body && event->type() == QEvent::Resize)
        placeProgress();
    return QWidget::eventFilter(watched, event);
}

// Rescans on request. The new report arrives through changed() and refresh(), so only the busy
// state is handled here.
QCoro::Task<void> ReconciliationScreen::runScan()
{
    if (m_busy)
        co_return;
    QPointer<ReconciliationScreen> self(this);
    // A copy held by the coroutine keeps the notifier alive through the scan, even if the screen
    // and its m_reports are gone by then.
    const std::shared_ptr<DivergenceReportNotifier> reports = m_reports;
    setBusy(true);
    auto scanned = reports->runDivergenceScan();
    co_await scanned;
    if (self)
        self->setBusy(false);
}

// Fixes one divergence, tells the result and rescans. confirmed says whether the user has agreed
// to this very fix. The pointer is a parameter by value, so the coroutine keeps the divergence
// alive when a new report replaces the one it came from.
QCoro::Task<void> ReconciliationScreen::applyOne(DivergencePtr divergence, bool confirmed)
{
    if (m_busy || !divergence)
        co_return;
    QPointer<ReconciliationScreen> self(this);
    // Taken from this before the first wait; afterwards the screen may no longer exist, while the
    // rescan still has to run.
    AppScope &scope = m_scope;
    const std::shared_ptr<DivergenceReportNotifier> reports = m_reports;
    setBusy(true);
    try {
        auto fixing = scope.service<DivergenceReconciler>().applyOne(divergence, confirmed);
        const ReconcileResult result = co_await fixing;
        // Shown before the rescan so that the user need not wait for it. The rescan follows any
        // outcome, also a skipped or failed one; only an exception bypasses it.
        if (self)
            self->showOutcomeSnack(result);
        auto rescanned = reports->runDivergenceScan();
        co_await rescanned;
    } catch (const std::exception &failure) {
        qWarning().noquote() << "ReconciliationScreen: fix failed:" << failure.what();
    }
    if (self)
        self->setBusy(false);
}

void ReconciliationScreen::showOutcomeSnack(const ReconcileResult &result)
{
    const ReconcileWords words(this);
    QString text;
    switch (result.outcome) {
    case ReconcileOutcome::success:
        text = words.fixed();
        break;
    case ReconcileOutcome::skippedEngineBusy:
        text = words.engineBusy();
        break;
    case ReconcileOutcome::skippedNeedsConfirm:
        text = words.needsConfirm();
        break;
    case ReconcileOutcome::skippedManualOnly:
        text = words.manualOnly();
        break;
    case ReconcileOutcome::skippedUnknownEntity:
        text = words.unknownEntity();
        break;
    case ReconcileOutcome::failed:
        // A failure without an error text is shown with an empty reason.
        text = words.failed(result.error.value_or(QString()));
        break;
    }
    VSnackBar::show(this, text);
}

// Asks, then hands the whole report to the batch with confirmed false. Nothing is filtered here:
// the dialog names the count of safe fixes, and what happens to the other divergences is up to the
// reconciler, which sees that flag.
QCoro::Task<void> ReconciliationScreen::applyAllSafe()
{
    if (m_busy)
        co_return;
    // Held across the dialog: what is fixed later is the list the user was asked about, even if a
    // newer report has arrived.
    const std::shared_ptr<const DivergenceReport> report = currentReport();
    if (!report)
        co_return;
    QPointer<ReconciliationScreen> self(this);
    const ReconcileWords words(this);
    auto asking = VConfirmDialog::show(this, words.safeMessage(report->summary.safeAutoFixable), words.safeTitle(),
                                       {.confirmLabel = words.proceed(), .cancelLabel = words.cancel()});
    const bool yes = co_await asking;
    // Either the user declined or the screen went away while the dialog was open.
    if (!yes || !self)
        co_return;
    auto batch = self->runBatch(report->divergences, false);
    co_await batch;
}

// Asks for and runs every fix that is not manual, with confirmed true. Of 12 divergences with 3
// manual ones, the dialog speaks of 9, the note in it of the other 3, and the batch gets the 9.
QCoro::Task<void> ReconciliationScreen::applyAllFixable()
{
    if (m_busy)
        co_return;
    const std::shared_ptr<const DivergenceReport> report = currentReport();
    if (!report)
        co_return;
    std::vector<DivergencePtr> taken;
    for (const DivergencePtr &divergence : report->divergences)
        if (divergence->severity != DivergenceSeverity::manual)
            taken.push_back(divergence);
    // With only manual divergences there is nothing to agree to, so no dialog opens.
    if (taken.empty())
        co_return;
    const qint64 manual = qint64(report->divergences.size()) - qint64(taken.size());

    const ReconcileWords words(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reconcileFixAllContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (manual > 0) {
        auto *note = new ReconcileNote(VIcons::alert, DivergenceColors::amber, std::nullopt,
                                       words.allManualNote(manual), content);
        note->setObjectName(QStringLiteral("reconcileFixAllManual"));
        column->addWidget(note);
    }
    auto *treatment =
        new VText(words.allTreatment(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), content);
    treatment->setObjectName(QStringLiteral("reconcileFixAllTreatment"));
    column->addWidget(treatment);

    QPointer<ReconciliationScreen> self(this);
    auto asking = VConfirmDialog::show(this, words.allMessage(qint64(taken.size())), words.allTitle(),
                                       {.confirmLabel = words.allConfirm(),
                                        .cancelLabel = words.cancel(),
                                        .destructive = true,
                                        .dsIcon = VIcons::service,
                                        .content = content});
    const bool yes = co_await asking;
    if (!yes || !self)
        co_return;
    // taken can be moved, as its size was last needed for the dialog's message.
    auto batch = self->runBatch(std::move(taken), true);
    co_await batch;
}

// Common end of both batch buttons, after the user has agreed: shows progress, runs the passes and
// reports the outcome. Closing the screen does not stop the batch; it only stops the display.
QCoro::Task<void> ReconciliationScreen::runBatch(std::vector<DivergencePtr> divergences, bool confirmed)
{
    QPointer<ReconciliationScreen> self(this);
    AppScope &scope = m_scope;
    setBusy(true);
    setProgress(ReconcileProgress{0, int(divergences.size()), ReconcileWords(this).preparing()});
    ReconcileBatchRun &batch = scope.service<ReconcileBatchRun>();
    // run() reads the pause between its passes, so it has to be set before the run starts.
    batch.setPassPause(m_passPause);
    try {
        // Called for steps of all passes, perhaps long after the screen was closed; the guarded
        // pointer makes those calls do nothing.
        auto running = batch.run(std::move(divergences), confirmed, [self](const ReconcileProgress &progress) {
            if (self)
                self->setProgress(progress);
        });
        const ReconcileBatchOutcome outcome = co_await running;
        if (self)
            self->showBatchSnack(outcome);
    } catch (const std::exception &failure) {
        // A batch that throws brings no outcome and so no snack, only this log line. Catching it
        // lets the clean-up below run.
        qWarning().noquote() << "ReconciliationScreen: batch failed:" << failure.what();
    }
    // Reached after success and failure alike, so neither the banner nor the busy state stays
    // behind.
    if (self) {
        self->setProgress(std::nullopt);
        self->setBusy(false);
    }
}

// Takes only the tone from the batch's headline and words the message anew through ReconcileWords.
// Icon and fill start as the green check, so the two good tones set just their text.
void ReconciliationScreen::showBatchSnack(const ReconcileBatchOutcome &outcome)
{
    const ReconcileWords words(this);
    const ReconcileAttempt &attempt = outcome.attempt;
    QString headline;
    VIconData icon = VIcons::check;
    QColor fill = DivergenceColors::green;
    switch (outcome.headline.tone) {
    case BatchHeadline::Tone::nothingFixed:
        headline = words.nothingFixed();
        icon = VIcons::block;
        fill = AppTheme::of(this).colorScheme.error;
        break;
    case BatchHeadline::Tone::claimedOnly:
        headline = words.claimWithoutResult();
        icon = VIcons::alert;
        fill = DivergenceColors::red;
        break;
    case BatchHeadline::Tone::allInSync:
        headline = words.fullyInSync();
        break;
    case BatchHeadline::Tone::someFixed:
        headline = words.fixedCount(outcome.fixedCount);
        break;
    }
    // Successes that the rescan did not bear out, as in headlineFor(): 8 succeeded with 6 fixed
    // give 2. If more disappeared than was claimed, say 5 against 3, it stays at 0.
    const qint64 claimed = std::max<qint64>(0, attempt.succeeded - outcome.fixedCount);
    const QString detail = words.detailLine(outcome.countBefore, outcome.countAfter, outcome.fixedCount, claimed,
                                            attempt.failed, attempt.skipped);
    VSnackBar *bar = VSnackBar::show(this, detail, VSnackBarKind::normal, ReconcileBatchRun::headlineShown);
    // Without a bar there is nothing to colour or to give a headline.
    if (!bar)
        return;
    bar->setObjectName(QStringLiteral("reconcileBatchSnack"));
    bar->setFill(fill);
    bar->setHeadline(headline, icon);
}

QCoro::Task<void> ReconciliationScreen::exportReport()
{
    if (m_busy)
        co_return;
    QPointer<ReconciliationScreen> self(this);
    AppScope &scope = m_scope;
    setBusy(true);
    // A copy, so an attempt recorded during the export does not change what is written.
    const ReconcileHistoryState history = scope.service<ReconcileHistoryNotifier>()->state();
    try {
        // Without a current report this passes null, and the export then holds the attempts alone.
        auto exporting = scope.service<ReconcileReportExporter>().exportAndShare(history, currentReport());
        const QString path = co_await exporting;
        if (self)
            VSnackBar::show(self, ReconcileWords(self.data()).reportSaved(QFileInfo(path).fileName()));
    } catch (...) {
        // Failures to write end up here; a failed share does not, as the exporter logs it and
        // still returns the path.
        if (self) {
            const QString reason = ResponsiveContext::currentFailure(self);
            VSnackBar::show(self, ReconcileWords(self.data()).exportFailed(reason), VSnackBarKind::error);
        }
    }
    if (self)
        self->setBusy(false);
}

// Opens the detail sheet and, if the user picks the fix there, carries it out. Closing the sheet
// in any other way changes nothing.
QCoro::Task<void> ReconciliationScreen::openDetail(DivergencePtr divergence)
{
    if (!divergence)
        co_return;
    QPointer<ReconciliationScreen> self(this);
    auto asking = DivergenceDetailSheet::ask(this, *divergence);
    const std::optional<DivergenceSheetAction> action = co_await asking;
    // An empty action never equals fix, so a dismissed sheet needs no test of its own.
    if (self && action == DivergenceSheetAction::fix) {
        // Choosing the fix in the sheet counts as the confirmation, hence true. applyOne() tests
        // m_busy again and does nothing if another operation is running by then.
        auto fixing = self->applyOne(divergence, true);
        co_await fixing;
    }
}
