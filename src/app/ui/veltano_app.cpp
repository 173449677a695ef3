#include "app/ui/veltano_app.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "app/app_routes.h"
#include "core/router/router.h"
#include "core/sync/debug/sync_trace.h"
#include "core/sync/repair_migration.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_cross_fade.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/device_info.h"
#include "shared/layouts/main_shell.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

VeltanoApp::VeltanoApp(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_themeMode(scope.service<ThemeModeNotifier>())
{
    setObjectName(QStringLiteral("veltanoApp"));
    setWindowTitle(QString::fromLatin1(title));
    resize(1280, 800);

    // The first frame uses the system language and theme; the saved ones follow once read.
    applyLanguage();
    applyTheme();
    connect(&m_scope.localeNotifier(), &LocaleNotifier::changed, this, &VeltanoApp::applyLanguage);
    connect(&m_scope.localeNotifier(), &LocaleNotifier::loaded, this, &VeltanoApp::applyLanguage);
    connect(&m_themeMode, &ThemeModeNotifier::changed, this, &VeltanoApp::applyTheme);
    connect(&m_themeMode, &ThemeModeNotifier::loaded, this, &VeltanoApp::applyTheme);

    m_router = AppRoutes::makeRouter(scope);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_router->view());
    m_router->go(QStringLiteral("/"));

    QTimer::singleShot(0, this, &VeltanoApp::startListeners);
}

VeltanoApp::~VeltanoApp()
{
    // The pages go before the router that tracks them.
    delete layout();
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_router.reset();
}

void VeltanoApp::applyLanguage()
{
    const QString language = m_scope.localeNotifier().effectiveLanguage();
    if (language == m_language)
        return;
    m_language = language;
    AppLocalizations::setActive(language);
    // Every widget without a direction of its own follows, and is laid out again in place.
    QGuiApplication::setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(this, &change);
}

void VeltanoApp::applyTheme()
{
    const int mode = int(m_themeMode.mode());
    if (m_appliedThemeMode == mode)
        return;
    m_appliedThemeMode = mode;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    // Before the window is shown (the first frame) the theme goes on at once.
    ThemeCrossFade::run(this, [app, mode = m_themeMode.mode()] { AppTheme::apply(*app, mode); });
}

void VeltanoApp::startListeners()
{
    // The synchronisation state and the online flag have no listeners yet: on the desktop their
    // reactions show nothing. The trace log learns the tenant whenever it changes, including
    // once now.
    auto traceTenant = [this] {
        const std::optional<QString> &tenant = m_scope.authNotifier().state().tenantDomain;
        if (tenant == m_tracedTenant)
            return;
        m_tracedTenant = tenant;
        m_scope.syncTrace().init(DeviceInfo::deviceId(), tenant);
    };
    traceTenant();
    connect(&m_scope.authNotifier(), &AuthNotifier::changed, this, traceTenant);
    RepairMigration::runIfNeeded(m_scope, m_backgroundSyncDelay);
}

MainShell *VeltanoApp::visibleShell() const
{
    if (!m_router->isShellShown())
        return nullptr;
    auto *shell = m_router->view()->findChild<MainShell *>();
    return shell && shell->isVisible() ? shell : nullptr;
}

void VeltanoApp::back()
{
    if (m_router->back())
        return;
    if (MainShell *shell = visibleShell())
        shell->handleBack();
}

void VeltanoApp::escape()
{
    if (m_router->back())
        return;
    // Escape never closes the application: on the dashboard it does nothing.
    MainShell *shell = visibleShell();
    if (shell && m_router->currentPath() != shell->homePath())
        shell->handleBack();
}

void VeltanoApp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Back) {
        back();
        return;
    }
    // Reaches here only when nothing inside the page (an open sheet, a dialog, an editor) took it.
    if (event->key() == Qt::Key_Escape) {
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VeltanoApp::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        back();
        return;
    }
    QWidget::mousePressEvent(event);
}
