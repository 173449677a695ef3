#pragma once

#include "core/db/date_time.h"
#include "core/sync/sync_state.h"
#include "shared/widgets/v_card.h"

#include <chrono>
#include <functional>
#include <optional>

class AppScope;
class QTimer;
class SyncProgressLine;
class SyncStatusTile;
class VButton;
class VMonoText;
class VText;

// The dashboard's first card. While the pull runs: a spinner, "Syncing...", the phase and the
// percentage over a progress line. Otherwise: how long ago the last pull ended and "Sync Now",
// which asks the engine for a full cycle (the engine refuses one while a cycle runs or within
// its cooldown, so repeated presses start one).
//
// The end of every pull it sees finish (running to idle) is kept in "dashboard_last_full_sync_ms"
// as milliseconds since the epoch, so after a restart the bar still tells when the last one was;
// it reads the key once, when it is made. A timer repaints it every 30 s so the relative time
// moves on by itself.
class SyncStatusBar : public VCard
{
    Q_OBJECT

public:
    static constexpr const char *lastSyncKey = "dashboard_last_full_sync_ms";
    static constexpr std::chrono::milliseconds repaintInterval{30000};
    using Clock = std::function<DateTime()>;

    explicit SyncStatusBar(AppScope &scope, QWidget *parent = nullptr);
    SyncStatusBar(AppScope &scope, Clock clock, std::chrono::milliseconds repaintEvery, QWidget *parent = nullptr);
    ~SyncStatusBar() override;

    // "Just now" under a minute (a time ahead of now included), then whole minutes, hours and
    // days ago; "Never synced" without a time. Arabic or English as asked.
    static QString formatRelative(const std::optional<DateTime> &time, const DateTime &now, bool arabic);
    // The progress line's fill for a percentage: clamped to 0..100, as a fraction.
    static double progressFraction(int percent);

    // The sync state's last pull when it has one, else the end the bar kept.
    std::optional<DateTime> shownTime() const;
    // Repaints since it was made, the timer's included.
    int refreshCount() const { return m_refreshes; }
    QTimer *repaintTimer() const { return m_repaintTimer; }
    // The progress line's fill while it shows, else 0.
    double progressShown() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onStateChanged();
    void refresh();

    AppScope &m_scope;
    Clock m_clock;
    std::optional<DateTime> m_lastEnd;
    SyncState m_previous;
    QTimer *m_repaintTimer;
    SyncStatusTile *m_tile;
    VText *m_label;
    VText *m_subtitle;
    VMonoText *m_percent;
    VButton *m_syncNow;
    SyncProgressLine *m_progress;
    int m_refreshes = 0;
};
