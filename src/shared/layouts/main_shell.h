#pragma once

#include "shared/layouts/app_modules.h"

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppScope;
class QAbstractButton;
class QBoxLayout;
class QueryWatch;
class QVBoxLayout;
class Router;
struct CurrentUserProfile;

// The frame around every page opened after sign-in. A window at least 600 wide gets a sidebar
// on the leading side: logo, sync status, a point-of-sale button, the modules the user's role
// permits in groups, and logout. A narrower one gets a bottom bar with four fixed entries
// around a round point-of-sale button. The page itself is never replaced, only surrounded; the
// layout follows the window across 600 while the page stays open. Each return of the
// application to the foreground asks the sync engine for a full cycle.
class MainShell : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the sync status row shows: changes still to send and changes given up.
    struct SyncCounts
    {
        int waiting = 0;
        int givenUp = 0;
    };

    static constexpr int sidebarWidth = 260;
    static constexpr int bottomBarHeight = 64;
    static constexpr int posButtonSize = 62;
    // Two back presses on the dashboard at most this far apart close the application.
    static constexpr std::chrono::milliseconds exitPressWindow{2000};

    MainShell(AppScope &scope, Router &router, QWidget *page, QWidget *parent = nullptr);
    ~MainShell() override;

    QWidget *page() const { return m_page; }
    // The wide layout (sidebar) is shown; otherwise the bottom bar.
    bool isWide() const { return m_wide; }

    // The bottom bar entry a location belongs to: 0 Home, 1 Orders, 2 Accounts, 3 More; -1 for
    // none (the till, whose entry is the round button, and a location of no module).
    static int navIndexFor(const QString &path);
    // Where the bottom bar entry goes; empty for an index that is no entry.
    static QString navPathFor(int index);
    // The page the narrow layout's back returns to.
    static QString homePath() { return navPathFor(0); }
    // The sidebar groups with the entries this profile may open; groups left empty are dropped.
    static std::vector<AppNavGroup> visibleGroups(const CurrentUserProfile &profile);
    // The text of the pending-orders badge: none for 0, "99+" from 100.
    static QString badgeText(int count);

    // A back action that no pushed page took: on the narrow layout, away from the dashboard it
    // goes to the dashboard; on the dashboard the first press warns and a second one within
    // exitPressWindow closes the application.
    void handleBack();
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }

    // The number of pending orders the Orders entry's badge shows; the composing layer hands it
    // over as the orders feature counts it (below 0, not known yet, shows as 0).
    void setPendingOrders(int count);

    // Asks whether to log out and, when confirmed, clears the profile, signs out and goes to the
    // sign-in screen. The sidebar and the More screen share it.
    static void confirmLogout(QWidget *from, AppScope &scope, Router &router);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyLayout();
    void rebuildSidebar();
    void rebuildBottomBar();
    void updateSelection();
    // Counts the queue of the tenant signed in now, and again after every change of the queue.
    void watchSyncCounts();
    void setSyncCounts(const SyncCounts &counts);
    // The counts could not be read: the row must not claim that everything was sent.
    void setSyncUnknown();
    void placeFloatingWidgets();

    AppScope &m_scope;
    Router &m_router;
    QWidget *m_page;
    bool m_wide = false;
    bool m_layoutKnown = false;

    QWidget *m_sidebar = nullptr;
    QVBoxLayout *m_sidebarLayout = nullptr;
    QWidget *m_bottomBar = nullptr;
    QAbstractButton *m_posFab = nullptr;

    // Empty once a read of the counts failed; none has arrived yet counts as nothing waiting.
    std::optional<SyncCounts> m_syncCounts = SyncCounts{};
    int m_pendingOrders = 0;
    std::unique_ptr<QueryWatch> m_syncWatch;

    Clock m_clock;
    std::function<void()> m_exit;
    std::optional<std::chrono::steady_clock::time_point> m_lastBackPress;
};
