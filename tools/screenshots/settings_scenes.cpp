/*
 * Builds the settings page over a signed-in shell whose sync queue holds known rows, then brings
 * it into the state each picture needs. debugShopSettings makes the data and the window; the
 * second function of a scene takes that window, waits for it and then scrolls or taps. Each of
 * those functions goes through showSettings, which waits for the pending chip, before it measures
 * or presses anything. Widgets are found by object name, so renaming one in the page changes what
 * these scenes can reach.
 */
#include "scene_registry.h"

#include "build_settings.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "features/settings/ui/screens/settings_screen.h"
#include "sync_queue_table.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUuid>
#include <QWidget>

namespace {

// Runs the event loop until ready holds or three seconds have passed; a timeout is not reported,
// so callers check their widgets for null. The ten further passes run in both cases, which is why
// a condition that is already true still flushes queued layout and paint events.
void settleUntil(const std::function<bool()> &ready)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && !ready())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A press and a release in the middle of the widget, as a tap gives them.
void tap(QWidget *widget)
{
    if (!widget)
        return;
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

// The debug tenant's shop with three changes waiting and one the server refused, pulled a
// while ago.
QWidget *debugShopSettings(SceneContext &context)
{
    QWidget *window = shellAt(context, QStringLiteral("/settings"));
    const QString word = QString::fromUtf8(veltano::build::debugTenantWord);
    // shellAt has already signed in, so this second sign-in replaces its shop.
    QCoro::waitFor(context.scope.authNotifier().setAuth((word.isEmpty() ? u"corner"_qs : word) + u".shop.example"_qs,
                                                        QStringLiteral("token")));
    SyncQueueDao &queue = context.scope.syncQueueDao();
    for (const char *endpoint : {"/contacts", "/products", "/orders", "/vouchers"}) {
        auto queued = queue.enqueue(QString::fromLatin1(endpoint), QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    QStringLiteral("contact"), QStringLiteral("POST"), QStringLiteral("create"),
                                    QStringLiteral("{}"));
        QCoro::waitFor(queued);
    }
    // All four changes were queued alike; turning the one for /vouchers to failed leaves three
    // waiting and one refused.
    auto refused = context.scope.appDatabase().run([](SqlConnection &c) {
        SyncQueueCompanion change;
        change.status = QStringLiteral("failed");
        change.errorMessage = QStringLiteral("Validation error: invalid fields");
        c.update(change, QStringLiteral("endpoint = ?"), {QStringLiteral("/vouchers")});
    });
    QCoro::waitFor(refused);
    SyncState pulled;
    // Minus 17 times 60 is 1020 seconds back, which makes the last pull 17 minutes old.
    pulled.lastSyncTime = DateTime::now().addSecs(-17 * 60);
    context.scope.syncState().set(pulled);
    return window;
}

void showSettings(QWidget &window)
{
    settleUntil([&] {
        auto *chip = window.findChild<QWidget *>(QStringLiteral("settingsPendingChip"));
        return chip && chip->isVisible();
    });
}

// The page scrolled so that its sync card fills the view.
void showSyncCard(QWidget &window)
{
    showSettings(window);
    auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("settingsScroll"));
    auto *card = window.findChild<QWidget *>(QStringLiteral("settingsSyncSection"));
    // The card's top is measured in the scrolled content, not in the window, and 8 pixels are kept
    // above it: a card 400 down gives a scroll value of 392.
    if (scroll && card)
        scroll->verticalScrollBar()->setValue(card->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
    settleUntil([] { return true; });
}

// The returned function keeps only the two pointers, so both names must outlive it; string
// literals do.
std::function<void(QWidget &)> tapping(const char *name, const char *dialog)
{
    return [name, dialog](QWidget &window) {
        showSettings(window);
        tap(window.findChild<QWidget *>(QString::fromLatin1(name)));
        settleUntil([&] { return window.findChild<QWidget *>(QString::fromLatin1(dialog)) != nullptr; });
    };
}

std::function<void(QWidget &)> scrolledToFoot()
{
    return [](QWidget &window) {
        showSettings(window);
        // The maximum is read only after the page has settled, since it depends on the laid-out
        // content.
        if (auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("settingsScroll")))
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settleUntil([] { return true; });
    };
}

} // namespace

// The settings page of the debug tenant with changes waiting and one refused, its sync card,
// its foot, and the dialogs of signing out and of clearing the refused changes.
void registerSettingsScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("settings-page"), debugShopSettings, showSettings});
    registry.add({QStringLiteral("settings-sync"), debugShopSettings, showSyncCard});
    registry.add({QStringLiteral("settings-foot"), debugShopSettings, scrolledToFoot()});
    registry.add({QStringLiteral("settings-logout"), debugShopSettings, tapping("settingsLogout", "logoutDialog")});
    registry.add(
        {QStringLiteral("settings-clear"), debugShopSettings, tapping("settingsClearFailed", "clearFailedDialog")});
}
