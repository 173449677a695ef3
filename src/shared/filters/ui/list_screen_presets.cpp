/*
 * Connects a screen's filter to its stored presets. The strip's three callbacks lead to applying,
 * saving and managing, and each works through the one controller built over the repository.
 * Applying and saving are coroutines that may outlast the screen, so what they touch after a wait
 * matters.
 */
#include "shared/filters/ui/list_screen_presets.h"

#include "core/app_scope.h"
#include "core/auth/current_user_profile_notifier.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/manage_saved_filters_sheet.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_snack_bar.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

namespace {
constexpr std::chrono::milliseconds presetSavedSnack{2000};
} // namespace

// The controller is built from the repository, so m_repository has to stay declared before
// m_controller in the class.
ListScreenPresets::ListScreenPresets(AppScope &scope, QString screenKey, QWidget *screen, Actions actions)
    : QObject(screen), m_screenKey(std::move(screenKey)), m_screen(screen), m_actions(std::move(actions)),
      m_repository(std::make_unique<SavedFiltersRepository>(scope.appDatabase())),
      m_controller(new SavedFiltersController(*m_repository, this))
{
    // Presets belong to whoever is signed in.
    CurrentUserProfileNotifier &profile = scope.currentUserProfile();
    m_controller->setUserServerId(profile.state().serverId);
    // A changed profile passes its id on to the same controller, so the strip need not be rebuilt.
    connect(&profile, &CurrentUserProfileNotifier::changed, this,
            [this, &profile] { m_controller->setUserServerId(profile.state().serverId); });
    // The tasks are discarded on purpose: a QCoro task starts at once and runs on without its
    // handle.
    m_strip = new SavedFiltersStrip(*m_controller->list(m_screenKey),
                                    {[this](const SavedFilter &preset) { (void)applyPreset(preset); },
                                     [this] { (void)openSaveSheet(); }, [this] { openManageSheet(); }},
                                    screen);
}

// Defined here, where SavedFiltersRepository is complete; the unique_ptr could not delete the type
// that the header only declares.
ListScreenPresets::~ListScreenPresets() = default;

void ListScreenPresets::setCurrent(const QString &json, bool active)
{
    m_strip->setCurrent(json, active);
}

// The preset is taken by value, so the coroutine keeps its own copy across the wait.
QCoro::Task<void> ListScreenPresets::applyPreset(SavedFilter preset)
{
    // A preset that cannot be read applies the empty filter, and still counts as used.
    m_actions.apply(preset.filterJson());
    auto touching = m_controller->touchLastUsed(preset.id());
    co_await touching;
}

QCoro::Task<void> ListScreenPresets::openSaveSheet()
{
    // Both this object and the screen can be destroyed while the sheet is open or the preset is
    // being stored, so they are checked after each wait.
    QPointer<ListScreenPresets> self(this);
    QPointer<QWidget> screen(m_screen);
    const bool rtl = ResponsiveContext::isRtl(m_screen);
    const std::optional<QString> suggested =
        m_actions.suggestedName ? m_actions.suggestedName() : std::optional<QString>();
    auto asking = SaveFilterSheet::show(m_screen, std::nullopt, suggested);
    const std::optional<SaveFilterResult> result = co_await asking;
    // No result means the sheet gave nothing to save.
    if (!self || !screen || !result)
        co_return;
    // The filter's text is read now, after the sheet has answered, so the preset stores the filter
    // as it is at this moment.
    auto creating =
        m_controller->create(m_screenKey, result->name, m_actions.currentJson(), result->icon, result->color);
    co_await creating;
    if (!self || !screen)
        co_return;
    VSnackBar::show(screen, rtl ? QStringLiteral("تم حفظ الفلتر") : QStringLiteral("Filter saved"),
                    VSnackBarKind::normal, presetSavedSnack);
}

void ListScreenPresets::openManageSheet()
{
    ManageSavedFiltersSheet::open(m_screen, *m_controller, m_screenKey);
}
