/*
 * Builds and runs the page that switches the sync trace on and off, makes snapshots, and purges or
 * shares the files these leave on disk. The constructor lays out the widgets once; load() then
 * reads the switch and the file lists from the scope. Actions change member state and end in
 * render(), which copies that state to the widgets and emits changed, and the stack answers by
 * showing the progress or the page. Snapshots and export are coroutines sharing one busy flag, so
 * they exclude each other, and after waiting they check that the page still exists before touching
 * it.
 */
#include "features/settings/ui/screens/sync_debug_screen.h"

#include "build_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_snapshot.h"
#include "core/sync/debug/sync_trace.h"
#include "core/theme/app_theme.h"
#include "core/utils/share_service.h"
#include "features/settings/data/sync_debug_files.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_spinner.h"
#include "shared/widgets/v_text.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// A rounded box in a tone of its own behind its content: the warning and the status.
class TintedBox : public QWidget
{
public:
    TintedBox(bool warning, QWidget *parent) : QWidget(parent), m_warning(warning) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The colours are looked up at paint time, so a repaint is enough to follow a change of
        // theme.
        const AppColorScheme &colors = AppTheme::of(this).colorScheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half-pixel inset keeps the 1-pixel outline inside the widget: in a box 100 wide the
        // path runs from 0.5 to 99.5, so the pen covers 0 to 100 and its outer half is not
        // clipped.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        if (m_warning) {
            painter.fillPath(box, AppColors::withOpacity(colors.error, 0.08));
            painter.setPen(QPen(AppColors::withOpacity(colors.error, 0.6), 1));
            painter.drawPath(box);
        } else {
            painter.fillPath(box, AppColors::withOpacity(colors.primary, 0.08));
        }
    }

private:
    bool m_warning;
};

// The text of an exception, read as UTF-8, for the status line and the log.
QString failureOf(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Reads the texts back from the widgets of a file list, in layout order. Items that hold no
// widget, or a widget other than a VText, are skipped because the cast gives null for them.
QStringList labelsIn(const QVBoxLayout *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (auto *text = qobject_cast<VText *>(list->itemAt(i)->widget()))
            out << text->text();
    return out;
}

// Turns the files into one share request. The type follows the last suffix alone: "a.b.jsonl" goes
// out as application/x-ndjson, and any other ending as application/json. The same count of files
// goes into the text.
ShareRequest exportRequest(const QFileInfoList &files)
{
    ShareRequest request;
    for (const QFileInfo &file : files)
        request.files.push_back({file.absoluteFilePath(), file.suffix() == u"jsonl" ? u"application/x-ndjson"_qs
                                                                                     : u"application/json"_qs});
    request.subject = u"Veltano sync debug export"_qs;
    request.text = u"Sync trace + snapshot export (%1). %2 file(s)."_qs.arg(QString::fromUtf8(veltano::build::debugTenantWord))
                       .arg(files.size());
    return request;
}

} // namespace

// Builds every widget once; later changes go through render() and do not build the page again. An
// empty clock is replaced by the system time in milliseconds since the epoch, so a caller can pass
// a fixed one.
SyncDebugScreen::SyncDebugScreen(AppScope &scope, QWidget *parent, Clock clock)
    : QWidget(parent), m_scope(scope),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    setObjectName(QStringLiteral("syncDebugScreen"));
    // English only, so laid out left to right in the Arabic interface too.
    setLayoutDirection(Qt::LeftToRight);
    const int side = int(ResponsiveContext::contentPadding(this));
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, u"Sync Debug"_qs, QStringLiteral("syncDebugBack"), QStringLiteral("syncDebugTitle"));
    column->addLayout(bar.row);

    // Two pages share this place: first the progress, then the scrolled content. The handler of
    // changed, connected below, chooses between them.
    auto *stack = new QStackedLayout;
    column->addLayout(stack, 1);
    m_progress = new QWidget(this);
    auto *centred = new QVBoxLayout(m_progress);
    centred->addWidget(new VSpinner(28, m_progress), 0, Qt::AlignCenter);
    m_progress->setObjectName(QStringLiteral("syncDebugLoading"));
    stack->addWidget(m_progress);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_page = new QWidget(scroll);
    auto *page = new QVBoxLayout(m_page);
    page->setContentsMargins(side, 12, side, side);
    page->setSpacing(12);
    scroll->setWidget(m_page);
    stack->addWidget(scroll);

    // A label with no limit on its lines, so that long sentences wrap instead of being cut.
    const auto body = [](const QString &text, const AppTextStyle &style, QWidget *parent) {
        auto *label = new VText(text, style, parent);
        label->setMaxLines(std::nullopt);
        return label;
    };
    const AppTextStyle small = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {});
    const auto sectionTitle = [&](const QString &text) {
        page->addWidget(new VText(text, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, colors.primary).withWeight(700),
                                  m_page));
    };
    // Adds an empty card to the page and returns the layout for its lines. The content widget
    // comes back through inner, because the caller needs it as the parent of the labels it puts
    // into that layout.
    const auto cardWith = [&](QWidget **inner) {
        auto *content = new QWidget;
        auto *lines = new QVBoxLayout(content);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(10);
        auto *card = new VCard(content, m_page);
        card->setPadding(QMargins(16, 12, 16, 12));
        page->addWidget(card);
        *inner = content;
        return lines;
    };

    auto *warning = new TintedBox(true, m_page);
    warning->setObjectName(QStringLiteral("syncDebugWarning"));
    auto *warningLines = new QVBoxLayout(warning);
    warningLines->setContentsMargins(12, 10, 12, 10);
    warningLines->addWidget(body(u"Developer / canary only. Leave OFF in production. Data written locally to app documents; "
                                 u"nothing uploads automatically — you must press Export."_qs,
                                 AppTextStyle::fromMetrics(AppTypeScale::bodySmall, colors.error), warning));
    page->addWidget(warning);

    sectionTitle(u"Trace logging"_qs);
    QWidget *traceCard = nullptr;
    QVBoxLayout *traceLines = cardWith(&traceCard);
    auto *switchRow = new QHBoxLayout;
    auto *switchTexts = new QVBoxLayout;
    switchTexts->setSpacing(2);
    switchTexts->addWidget(body(u"Enable sync trace"_qs, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), traceCard));
    auto *switchLine = body(u"Writes JSONL events to app documents (5 MB cap, 3-day retention)."_qs, small, traceCard);
    switchLine->setThemedColor(AppColors::muted, AppColors::darkInk2);
    switchTexts->addWidget(switchLine);
    switchRow->addLayout(switchTexts, 1);
    m_traceSwitch = new QCheckBox(traceCard);
    m_traceSwitch->setObjectName(QStringLiteral("syncTraceSwitch"));
    m_traceSwitch->setAccessibleName(u"Enable sync trace"_qs);
    // Listens to clicked and not to toggled: clicked comes from the user only, while render()
    // calls setChecked(). With toggled, showing the stored value would write the preference again
    // and raise a snack bar.
    connect(m_traceSwitch, &QCheckBox::clicked, this, [this](bool checked) { setTrace(checked); });
    switchRow->addWidget(m_traceSwitch, 0, Qt::AlignVCenter);
    traceLines->addLayout(switchRow);
    fileLines(traceCard, traceLines, QStringLiteral("syncTrace"), u"Purge trace files"_qs, m_traceCount, m_traceList,
              m_purgeTrace);
    m_purgeTrace->setOnPressed([this] { purgeTrace(); });

    sectionTitle(u"Snapshots"_qs);
    // The arrow and the spinner lie in one stack, so the row keeps its place for either. render()
    // finds this stack through the spinner's parent, so the spinner must stay a direct child of
    // this widget.
    auto *serverEnd = new QWidget;
    auto *serverEndStack = new QStackedLayout(serverEnd);
    m_arrow = new VIcon(VIcons::chevRight, 18, serverEnd);
    m_spinner = new VSpinner(18, serverEnd);
    serverEndStack->addWidget(m_arrow);
    serverEndStack->addWidget(m_spinner);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle. Failures therefore have to be caught inside the coroutine, as nobody awaits it here.
    m_serverSnapshot = actionRow(QStringLiteral("syncServerSnapshot"), u"Generate local + server snapshot"_qs,
                                 u"Hashes every entity locally and fetches full server state via unified-pull. Produces diff file."_qs,
                                 serverEnd, [this] { (void)generateSnapshot(true); });
    page->addWidget(m_serverSnapshot);
    m_localSnapshot = actionRow(QStringLiteral("syncLocalSnapshot"), u"Local-only snapshot"_qs,
                                u"No server round-trip. Useful when testing offline state."_qs, nullptr,
                                [this] { (void)generateSnapshot(false); });
    page->addWidget(m_localSnapshot);
    QWidget *snapshotCard = nullptr;
    QVBoxLayout *snapshotLines = cardWith(&snapshotCard);
    fileLines(snapshotCard, snapshotLines, QStringLiteral("syncSnapshot"), u"Purge snapshot files"_qs, m_snapshotCount,
              m_snapshotList, m_purgeSnapshots);
    m_purgeSnapshots->setOnPressed([this] { purgeSnapshots(); });

    sectionTitle(u"Export"_qs);
    m_export = actionRow(QStringLiteral("syncExportAll"), u"Export all debug files"_qs,
                         u"Opens the share sheet with every trace and snapshot file. Send to the developer for analysis."_qs,
                         new VIcon(VIcons::chevRight, 18), [this] { (void)exportAll(); });
    page->addWidget(m_export);

    m_statusBox = new TintedBox(false, m_page);
    m_statusBox->setObjectName(QStringLiteral("syncDebugStatusBox"));
    auto *statusLines = new QVBoxLayout(m_statusBox);
    statusLines->setContentsMargins(12, 8, 12, 8);
    m_statusText = body(QString(), small, m_statusBox);
    m_statusText->setObjectName(QStringLiteral("syncDebugStatus"));
    statusLines->addWidget(m_statusText);
    page->addWidget(m_statusBox);
    page->addStretch(1);

    // Connected before the first render(), so that the signal it emits already picks the right
    // page of the stack.
    connect(this, &SyncDebugScreen::changed, this, [stack, scroll, this] {
        stack->setCurrentWidget(m_loading ? m_progress : static_cast<QWidget *>(scroll));
    });
    // Has to come after all the widgets are made, since render() uses them without testing for
    // null.
    render();
    // The first paint shows the progress, then the page with what is on disk.
    QTimer::singleShot(0, this, &SyncDebugScreen::load);
}

SyncDebugScreen::~SyncDebugScreen() = default;

// Builds the part that the trace and snapshot cards have in common: a count, a list and a purge
// button, handed back through the three reference parameters. The list stays empty until render()
// fills it, and the caller sets the button's action. Object names grow from the given one:
// "syncTrace" gives "syncTraceCount" and "syncTracePurge".
void SyncDebugScreen::fileLines(QWidget *card, QVBoxLayout *lines, const QString &name, const QString &purgeLabel,
                                VText *&count, QVBoxLayout *&list, VButton *&purge)
{
    auto *folder = new QHBoxLayout;
    folder->setSpacing(8);
    folder->addWidget(new VIcon(VIcons::folder, 16, card), 0, Qt::AlignTop);
    auto *files = new QVBoxLayout;
    files->setSpacing(2);
    count = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), card);
    count->setObjectName(name + u"Count"_qs);
    files->addWidget(count);
    list = new QVBoxLayout;
    list->setSpacing(2);
    files->addLayout(list);
    folder->addLayout(files, 1);
    lines->addLayout(folder);
    purge = new VButton(purgeLabel, VButtonVariant::ghost, VButtonSize::sm, card);
    purge->setObjectName(name + u"Purge"_qs);
    purge->setDsIcon(VIcons::trash);
    lines->addWidget(purge, 0, Qt::AlignLeading);
}

// Makes a tappable card with a title, a line below it and an optional widget at its end. It is not
// placed on the page here: the caller adds it to the layout, which decides its position.
VCard *SyncDebugScreen::actionRow(const QString &name, const QString &title, const QString &subtitle, QWidget *end,
                                  std::function<void()> onTap)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *heading = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), content);
    heading->setMaxLines(std::nullopt);
    texts->addWidget(heading);
    auto *line = new VText(subtitle, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
    line->setMaxLines(std::nullopt);
    line->setThemedColor(AppColors::muted, AppColors::darkInk2);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    // The end widget may be null, as for the local snapshot. Otherwise it is created without a
    // parent and gets the card's content as its parent here.
    if (end) {
        end->setParent(content);
        row->addWidget(end, 0, Qt::AlignVCenter);
    }
    auto *card = new VCard(content, m_page);
    card->setObjectName(name);
    card->setPadding(QMargins(16, 12, 16, 12));
    card->setOnTap(std::move(onTap));
    return card;
}

// Fills the state from the preferences and the disk, then lets the page replace the progress.
void SyncDebugScreen::load()
{
    // Stays empty both when the key was never stored and when reading it throws; either way the
    // switch shows off, and the failure is only logged.
    std::optional<bool> enabled;
    try {
        enabled = m_scope.preferences().boolean(QString::fromLatin1(SyncTrace::enabledKey));
    } catch (const std::exception &error) {
        qWarning().noquote() << "SyncDebugScreen: reading the trace switch failed:" << failureOf(error);
    }
    m_traceEnabled = enabled.value_or(false);
    m_traceFiles = m_scope.syncTrace().listFiles();
    m_snapshotFiles = m_scope.syncSnapshotService().listFiles();
    // Cleared before render(), because the handler of changed reads it to choose the page.
    m_loading = false;
    render();
}

// Replaces the lines of a list with the labels of the given files, or with the single text none
// when there are no files. It runs at every render(), so pointers to the old lines must not be
// kept.
void SyncDebugScreen::fillFileList(QVBoxLayout *list, const QFileInfoList &files, const QString &none, const char *name)
{
    // takeAt() only detaches the item, so both the widget and the item are deleted here, the
    // widget first because it is reached through the item. Without the first delete the old lines
    // would stay on the page as children outside the layout.
    while (QLayoutItem *item = list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {});
    const auto add = [&](const QString &text) {
        auto *line = new VText(text, style, m_page);
        line->setObjectName(QString::fromLatin1(name));
        line->setThemedColor(AppColors::muted, AppColors::darkInk2);
        line->setMaxLines(1);
        line->setOverflow(Qt::ElideMiddle);
        list->addWidget(line);
    };
    if (files.isEmpty()) {
        add(none);
        return;
    }
    // Stops at shownFiles lines, while the count above the list gives the full number: with three
    // files more than that limit, three have no line of their own.
    for (qsizetype i = 0; i < files.size() && i < shownFiles; ++i)
        add(SyncDebugFiles::fileLabel(files.at(i)));
}

// The lines as shown, not the files as held: at most shownFiles labels, or the one text "No files
// yet." when the list is empty.
QStringList SyncDebugScreen::traceLabels() const
{
    return labelsIn(m_traceList);
}

QStringList SyncDebugScreen::snapshotLabels() const
{
    return labelsIn(m_snapshotList);
}

// The one place where state reaches the widgets. It can be called at any time after construction
// and gives the same result for the same state, so the setters below simply change a member and
// call it.
void SyncDebugScreen::render()
{
    m_traceSwitch->setChecked(m_traceEnabled);
    m_traceSwitch->setEnabled(!m_busy);
    m_traceCount->setText(u"Trace files on disk: "_qs + QString::number(m_traceFiles.size()));
    fillFileList(m_traceList, m_traceFiles, u"No files yet."_qs, "syncTraceFile");
    // The purge button is hidden while there is nothing to purge, and disabled while a snapshot or
    // an export runs. The purge methods do not test the busy flag themselves and depend on this.
    m_purgeTrace->setVisible(!m_traceFiles.isEmpty());
    m_purgeTrace->setEnabled(!m_busy);
    m_snapshotCount->setText(u"Snapshot files on disk: "_qs + QString::number(m_snapshotFiles.size()));
    fillFileList(m_snapshotList, m_snapshotFiles, u"No snapshots yet."_qs, "syncSnapshotFile");
    m_purgeSnapshots->setVisible(!m_snapshotFiles.isEmpty());
    m_purgeSnapshots->setEnabled(!m_busy);
    for (VCard *row : {m_serverSnapshot, m_localSnapshot, m_export})
        row->setEnabled(!m_busy);
    // The cast holds because the constructor gave the spinner's parent a QStackedLayout. The busy
    // flag is shared, so the spinner also turns during a local snapshot or an export.
    static_cast<QStackedLayout *>(m_spinner->parentWidget()->layout())->setCurrentWidget(m_busy ? m_spinner : m_arrow);
    m_statusBox->setVisible(m_status.has_value());
    m_statusText->setText(m_status.value_or(QString()));
    // Emitted last, so that a listener finds the widgets already up to date.
    emit changed();
}

void SyncDebugScreen::setStatus(const QString &text)
{
    m_status = text;
    render();
}

void SyncDebugScreen::setBusy(bool busy)
{
    m_busy = busy;
    render();
}

// Stores the choice under the key that load() reads, so the switch shows it again when the page is
// next opened. The preference is written before refreshEnabled(), so that the new value is already
// in place when the trace is told to refresh.
void SyncDebugScreen::setTrace(bool enabled)
{
    m_scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), enabled);
    m_scope.syncTrace().refreshEnabled();
    m_traceEnabled = enabled;
    render();
    VSnackBar::show(this, enabled ? u"Sync trace ENABLED"_qs : u"Sync trace DISABLED"_qs, VSnackBarKind::normal,
                    std::chrono::milliseconds(2000));
}

// Makes a snapshot, with or without the server's state, and tells the outcome in the status box. A
// call while another snapshot or an export runs returns at once and changes nothing.
QCoro::Task<void> SyncDebugScreen::generateSnapshot(bool withServer)
{
    if (m_busy)
        co_return;
    // The page can be closed during the wait below. The guarded pointer then turns null, and the
    // scope is kept as a local reference because m_scope could no longer be read through this.
    QPointer<SyncDebugScreen> self(this);
    AppScope &scope = m_scope;
    setBusy(true);
    setStatus(withServer ? u"Generating local + server snapshot…"_qs : u"Generating local snapshot…"_qs);
    try {
        // The tenant, the device identifier and the clock are read before the wait, while the page
        // surely exists; an exception from here also ends in the status box.
        const std::optional<QString> tenant = scope.authNotifier().state().tenantDomain;
        const QString deviceId = SyncDebugFiles::deviceIdentifier(scope.preferences(), m_clock());
        auto generated = scope.syncSnapshotService().generate(deviceId, withServer, tenant);
        const SyncSnapshotResult result = co_await generated;
        const QFileInfoList files = scope.syncSnapshotService().listFiles();
        // From here on members are touched, so a page closed in the meantime ends the coroutine;
        // the snapshot files are already written by then.
        if (!self)
            co_return;
        m_snapshotFiles = files;
        setStatus(u"Wrote %1 file(s) at %2"_qs.arg(result.allFiles().size()).arg(SyncDebugFiles::hms(result.generatedAt)));
    } catch (const std::exception &error) {
        if (self)
            setStatus(u"Snapshot failed: "_qs + failureOf(error));
    }
    // Placed after the catch so that success and failure both release the buttons. The status
    // stays visible, as only the busy flag changes.
    if (self)
        setBusy(false);
}

void SyncDebugScreen::purgeTrace()
{
    m_scope.syncTrace().purge();
    m_traceFiles = m_scope.syncTrace().listFiles();
    // The trace swallows its failures: only the folder read afresh tells whether it is empty.
    setStatus(SyncDebugFiles::purgeStatus(u"Trace files purged."_qs, m_traceFiles.size()));
}

// The folder is listed again after the purge, and the list is stored before setStatus(), whose
// render() then shows the count and the lines that are left. The message is chosen by the number
// of files remaining.
void SyncDebugScreen::purgeSnapshots()
{
    SyncSnapshotService &snapshots = m_scope.syncSnapshotService();
    snapshots.purge();
    m_snapshotFiles = snapshots.listFiles();
    setStatus(SyncDebugFiles::purgeStatus(u"Snapshot files purged."_qs, m_snapshotFiles.size()));
}

// Shares the trace and snapshot files in one request, under the same busy flag and page check as
// generateSnapshot().
QCoro::Task<void> SyncDebugScreen::exportAll()
{
    if (m_busy)
        co_return;
    QPointer<SyncDebugScreen> self(this);
    AppScope &scope = m_scope;
    setBusy(true);
    setStatus(u"Flushing trace + preparing files…"_qs);
    try {
        // Flushed before the files are listed, so that events still held back can reach the files
        // being shared.
        scope.syncTrace().flush();
        // Listed afresh from disk and not taken from the members, which may be older. Three trace
        // files and two snapshot files make one list of five, reported as "Shared 5 file(s)."
        QFileInfoList files = scope.syncTrace().listFiles();
        files += scope.syncSnapshotService().listFiles();
        // With no files the share sheet is not opened, but the path still runs to the end, where
        // the busy flag is cleared.
        if (files.isEmpty()) {
            if (self)
                setStatus(u"Nothing to export yet."_qs);
        } else {
            auto shared = scope.service<ShareService>().share(exportRequest(files));
            co_await shared;
            if (self)
                setStatus(u"Shared %1 file(s)."_qs.arg(files.size()));
        }
    } catch (const std::exception &error) {
        if (self)
            setStatus(u"Export failed: "_qs + failureOf(error));
    }
    if (self)
        setBusy(false);
}
