/*
 * Draws a card with two faces, one for a running pull and one for rest, and switches between them
 * in refresh(), which reads the shared sync state afresh on each call. Construction, a change of
 * that state, the repaint timer and the card coming on screen all lead there. State changes go
 * through onStateChanged() first: it compares the new state with the last one seen, and when a
 * pull has just ended it stores the end time before redrawing. The tile and the progress line hold
 * no sync logic; they paint the flag and the fraction that refresh() hands them.
 */
#include "features/dashboard/ui/widgets/sync_status_bar.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/storage/preferences.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "features/dashboard/ui/widgets/dashboard_colors.h"
#include "features/dashboard/ui/widgets/dashboard_language.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

// The leading square: the sync icon at rest, a turning arc while the pull runs.
class SyncStatusTile : public QWidget
{
public:
    static constexpr int edge = 36;
    static constexpr std::chrono::milliseconds turn{1000};

    explicit SyncStatusTile(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(edge, edge);
        m_turn = AppMotion::makeAnimation(this, turn);
        // A loop count of -1 runs until stopped, so the stop() calls in setSpinning() and
        // hideEvent() are what end the ticking.
        m_turn->setLoopCount(-1);
        connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    // Remembers the wish even when the tile is hidden and cannot start, so showEvent() can replay
    // it. Repeated calls with true are harmless to the motion: start() on a running animation does
    // nothing, so a refresh in mid-turn does not throw the arc back to its beginning.
    void setSpinning(bool spinning)
    {
        m_spinning = spinning;
        // With motion off the arc stands still, so nothing ticks.
        if (spinning && isVisible() && m_turn->duration() > 0)
            m_turn->start();
        else
            m_turn->stop();
        update();
    }

protected:
    void showEvent(QShowEvent *) override { setSpinning(m_spinning); }
    // Stops the ticking but leaves m_spinning alone, so the arc resumes when the tile is shown
    // again.
    void hideEvent(QHideEvent *) override { m_turn->stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const VIconTileColors colors = VIconTile::resolve(VIconTileTone::accentSoft, AppTheme::brightnessOf(this));
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(square, colors.background);
        if (!m_spinning) {
            VIcons::paint(painter, VIcons::sync, QRectF(9, 9, 18, 18), colors.foreground);
            return;
        }
        // A stopped animation may still hold its last value; using 0 instead gives the still arc
        // one fixed position.
        const qreal angle = m_turn->state() == QAbstractAnimation::Running ? m_turn->currentValue().toReal() : 0;
        painter.setPen(QPen(colors.foreground, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise when positive, so the minus
        // sign makes the arc turn clockwise. A value of 0.25 gives a start of -1440, a quarter
        // turn; the span of 270 * 16 leaves a quarter of the circle open.
        painter.drawArc(QRectF(11, 11, 14, 14), int(-angle * 360 * 16), 270 * 16);
    }

private:
    QVariantAnimation *m_turn;
    bool m_spinning = false;
};

// The line under the running row: 4 high, round ends, filled to the fraction given.
class SyncProgressLine : public QWidget
{
public:
    explicit SyncProgressLine(QWidget *parent) : QWidget(parent) { setFixedHeight(4); }

    double fraction() const { return m_fraction; }
    // Takes the fraction as it is, without bounding it; refresh() passes the result of
    // progressFraction(), which stays within 0 and 1.
    void setFraction(double fraction)
    {
        m_fraction = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        const QRectF track(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(DashboardColors::sparkline, 0.15));
        painter.drawRoundedRect(track, 2, 2);
        if (m_fraction <= 0)
            return;
        QRectF filled = track;
        // On a track 200 wide, a fraction of 0.25 fills 50. In a right-to-left layout that piece
        // is then moved to the right edge, so the line grows towards the left.
        filled.setWidth(track.width() * m_fraction);
        if (layoutDirection() == Qt::RightToLeft)
            filled.moveRight(track.right());
        painter.setBrush(theme.colorScheme.primary);
        painter.drawRoundedRect(filled, 2, 2);
    }

private:
    double m_fraction = 0;
};


SyncStatusBar::SyncStatusBar(AppScope &scope, QWidget *parent)
    : SyncStatusBar(scope, &DateTime::now, repaintInterval, parent)
{
}

// Takes the clock and the repaint interval from the caller, so both can be replaced. m_previous
// starts from the current state rather than from an idle one: a pull already running when the bar
// is made is still noticed when it ends.
SyncStatusBar::SyncStatusBar(AppScope &scope, Clock clock, std::chrono::milliseconds repaintEvery, QWidget *parent)
    : VCard(nullptr, parent), m_scope(scope), m_clock(std::move(clock)), m_previous(scope.syncState().state()),
      m_repaintTimer(new QTimer(this))
{
    setObjectName(u"syncStatusBar"_qs);
    setPadding(QMargins(14, 12, 14, 12));
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_tile = new SyncStatusTile(body);
    m_tile->setObjectName(u"syncStatusTile"_qs);
    row->addWidget(m_tile, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    m_label = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), body);
    m_label->setObjectName(u"syncStatusLabel"_qs);
    m_label->setThemedColor(AppColors::muted, AppColors::darkInk2);
    m_label->setMaxLines(1);
    m_subtitle = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, AppColors::ink), body);
    m_subtitle->setObjectName(u"syncStatusSubtitle"_qs);
    m_subtitle->setThemedColor(AppColors::ink, AppColors::paper2);
    m_subtitle->setMaxLines(1);
    m_subtitle->setOverflow(Qt::ElideRight);
    // An ignored width hint keeps a long phase text from widening the card; the column's stretch
    // gives it the room left over, and the text is elided there.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(m_label);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_percent = new VMonoText(QString(), VMonoSize::md, body);
    m_percent->setObjectName(u"syncStatusPercent"_qs);
    m_percent->setFontWeight(700);
    row->addWidget(m_percent, 0, Qt::AlignVCenter);
    m_syncNow = new VButton(QString(), VButtonVariant::primary, VButtonSize::sm, body);
    m_syncNow->setObjectName(u"syncNowButton"_qs);
    m_syncNow->setDsIcon(VIcons::sync);
    m_syncNow->setOnPressed([this] { m_scope.syncEngine().requestFullSync(); });
    row->addWidget(m_syncNow, 0, Qt::AlignVCenter);
    column->addLayout(row);
    m_progress = new SyncProgressLine(body);
    m_progress->setObjectName(u"syncProgress"_qs);
    column->addWidget(m_progress);
    setChild(body);

    // A stored value that is not a whole number reads as none, as a missing one does.
    if (const std::optional<qint64> stored = scope.preferences().integer(QString::fromLatin1(lastSyncKey)))
        m_lastEnd = DateTime::fromMSecs(*stored);
    connect(&scope.syncState(), &SyncStateNotifier::changed, this, &SyncStatusBar::onStateChanged);
    m_repaintTimer->setInterval(int(repaintEvery.count()));
    // Ticks are skipped while the bar is off screen and do not count as refreshes; showEvent()
    // makes up for them.
    connect(m_repaintTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refresh();
    });
    m_repaintTimer->start();
    // Has to come after the children are made and the stored time is read, since refresh() uses
    // them all without checking.
    refresh();
}

SyncStatusBar::~SyncStatusBar() = default;

// Each unit is cut down, not rounded: 3599 seconds give 59 minutes, 5400 give 1 hour and 90000
// give 1 day. A time ahead of now makes the difference negative, which falls under the first limit
// of 60.
QString SyncStatusBar::formatRelative(const std::optional<DateTime> &time, const DateTime &now, bool arabic)
{
    if (!time)
        return AppLocalizations::lookup(arabic ? u"ar"_qs : u"en"_qs).neverSynced();
    const qint64 seconds = (now.micros() - time->micros()) / 1000000;
    if (seconds < 60)
        return arabic ? u"الآن"_qs : u"Just now"_qs;
    if (seconds < 3600)
        return arabic ? u"منذ %1 دقيقة"_qs.arg(seconds / 60) : u"%1 min ago"_qs.arg(seconds / 60);
    if (seconds < 86400)
        return arabic ? u"منذ %1 ساعة"_qs.arg(seconds / 3600) : u"%1 h ago"_qs.arg(seconds / 3600);
    return arabic ? u"منذ %1 يوم"_qs.arg(seconds / 86400) : u"%1 d ago"_qs.arg(seconds / 86400);
}

// 37 becomes 0.37, while -5 becomes 0 and 130 becomes 1, so the filled part can never be wider
// than its track.
double SyncStatusBar::progressFraction(int percent)
{
    return std::clamp(percent, 0, 100) / 100.0;
}

std::optional<DateTime> SyncStatusBar::shownTime() const
{
    const SyncState &state = m_scope.syncState().state();
    return state.lastSyncTime ? state.lastSyncTime : m_lastEnd;
}

void SyncStatusBar::onStateChanged()
{
    const SyncState state = m_scope.syncState().state();
    // Only the step from running to idle counts as an end; progress reports during a pull, or
    // changes while idle, leave the stored time untouched.
    const bool ended = m_previous.isSyncing && !state.isSyncing;
    // Updated before the time is stored, so a further change arriving meanwhile would not be taken
    // for the same end again.
    m_previous = state;
    if (ended) {
        // The time the state carries wins; the bar's clock stands in only when it has none. The
        // same value goes to m_lastEnd and to the preferences, so the bar shows now what it would
        // read after a restart, to the millisecond.
        const DateTime end = state.lastSyncTime.value_or(m_clock());
        m_lastEnd = end;
        m_scope.preferences().setInteger(QString::fromLatin1(lastSyncKey), end.toMSecs());
    }
    refresh();
}

void SyncStatusBar::refresh()
{
    ++m_refreshes;
    const SyncState &state = m_scope.syncState().state();
    const bool english = DashboardLanguage::english(this);
    const AppLocalizations &messages = AppLocalizations::lookup(english ? u"en"_qs : u"ar"_qs);
    const bool running = state.isSyncing;
    setBorderColor(running ? std::optional<QColor>(AppColors::withOpacity(DashboardColors::sparkline, 0.4))
                           : std::nullopt);
    m_tile->setSpinning(running);
    m_percent->setVisible(running);
    m_progress->setVisible(running);
    m_syncNow->setVisible(!running);
    // Only the texts of the face being shown are set. The hidden widgets keep their old content
    // until their face returns, when this same branch fills them again.
    if (running) {
        m_label->setText((english ? u"Syncing..."_qs : u"جاري المزامنة..."_qs).toUpper());
        // A missing phase and an empty one are treated alike: both show the general syncing
        // message.
        const QString phase = state.currentPhase.value_or(QString());
        m_subtitle->setText(phase.isEmpty() ? messages.syncing() : phase);
        m_percent->setText(QString::number(state.progress) + u'%');
        m_progress->setFraction(progressFraction(state.progress));
    } else {
        m_label->setText((english ? u"Last Sync"_qs : u"آخر مزامنة"_qs).toUpper());
        m_subtitle->setText(formatRelative(shownTime(), m_clock(), ResponsiveContext::isRtl(this)));
        m_syncNow->setLabel(english ? u"Sync Now"_qs : u"مزامنة الآن"_qs);
    }
}

void SyncStatusBar::showEvent(QShowEvent *event)
{
    VCard::showEvent(event);
    // Back on screen after a while away: the relative time catches up at once.
    refresh();
}

double SyncStatusBar::progressShown() const
{
    // isVisibleTo(this) asks whether refresh() has hidden the line, regardless of whether the bar
    // itself is on screen. The check is needed because the line keeps its last fraction after a
    // pull ends.
    return m_progress->isVisibleTo(this) ? m_progress->fraction() : 0.0;
}
