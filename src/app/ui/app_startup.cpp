#include "app/ui/app_startup.h"

#include "app/ui/startup_error_window.h"
#include "app/ui/upgrade_progress_window.h"
#include "app/ui/veltano_app.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/debug/sync_trace.h"
#include "core/utils/device_info.h"
#include "core/utils/share_service.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/data/print_service.h"
#include "shared/widgets/system_print_host.h"
#include "shared/widgets/system_share_host.h"
#include "core/utils/link_service.h"
#include "shared/widgets/system_link_host.h"

#include <QCoroTask>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <exception>
#include <optional>

namespace {
// Push messaging has no desktop client: it says so and stays idle.
bool initializePushMessaging()
{
    qInfo("Firebase: skipped on windows");
    return false;
}

// Local notifications likewise; the line is written once per process.
void initializeNotifications()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    qInfo("NotificationService: skipped (unsupported platform)");
}

// The opening runs on the database worker; start-up waits for it before any screen exists, so no
// screen can open on a file that cannot be used and report what it never saved. An upgrade
// shows its progress meanwhile.
QCoro::Task<void> tryOpen(AppDatabase *db, std::optional<DatabaseException> *failure)
{
    try {
        auto opening = db->open();
        co_await opening;
    } catch (const DatabaseException &e) {
        failure->emplace(e);
    } catch (const std::exception &e) {
        failure->emplace(QString::fromUtf8(e.what()), 0, DatabaseFileProblem::cannotOpen);
    }
}

} // namespace

AppStartup::AppStartup(QString dataDir, std::unique_ptr<Preferences> preferences,
                       std::unique_ptr<SecureStore> secureStore)
    : m_dataDir(std::move(dataDir)), m_preferences(std::move(preferences)), m_secureStore(std::move(secureStore))
{
}

AppStartup::~AppStartup()
{
    // The window's screens use the scope to the end; the claim on the folder outlives both.
    m_window.reset();
    m_scope.reset();
    m_instanceLock.reset();
}

QWidget *AppStartup::start()
{
    if (m_window)
        return m_window.get();

    const QFileInfo folder(m_dataDir);
    const auto folderUnusable = [&] {
        fail(QStringLiteral(
                 "تعذّر فتح مجلد البيانات. تأكد من وجود المجلد وأن لديك صلاحية الكتابة فيه، ثم أعد تشغيل البرنامج."),
             QStringLiteral("The data folder could not be opened. Check that the folder exists and that you may write "
                            "to it, then start the program again."),
             folder.absoluteFilePath());
        return m_window.get();
    };
    if (m_dataDir.isEmpty() || !QDir().mkpath(m_dataDir) || !QFileInfo(m_dataDir).isDir() ||
        !QFileInfo(m_dataDir).isWritable())
        return folderUnusable();

    // Two programs on one database file each take the other for gone: the second one's closing
    // removes the write-ahead log the first still writes to. The claim is taken before anything of
    // the folder is opened, and a claim left by a program that ended without letting go is taken
    // over (QLockFile checks that its process is gone).
    m_instanceLock = std::make_unique<QLockFile>(QDir(m_dataDir).filePath(QString::fromLatin1(instanceLockName)));
    m_instanceLock->setStaleLockTime(0);
    if (!m_instanceLock->tryLock()) {
        const bool taken = m_instanceLock->error() == QLockFile::LockFailedError;
        m_instanceLock.reset();
        if (!taken)
            return folderUnusable();
        const StartupErrorWindow::Message inUse = StartupErrorWindow::folderInUseMessage();
        fail(inUse.arabic, inUse.english, folder.absoluteFilePath());
        return m_window.get();
    }

    m_scope = std::make_unique<AppScope>(m_dataDir, std::move(m_preferences), std::move(m_secureStore));
    CurrencyRepository::receiveServerLists(*m_scope);
    try {
        DeviceInfo::init(m_scope->preferences());
    } catch (const std::exception &e) {
        fail(QStringLiteral(
                 "تعذّر قراءة إعدادات الجهاز أو حفظها. تأكد من أن ملف الإعدادات في مجلد البيانات قابل للكتابة، ثم "
                 "أعد تشغيل البرنامج."),
             QStringLiteral("The device settings could not be read or saved. Check that the preferences file in the "
                            "data folder can be written, then start the program again."),
             QString::fromUtf8(e.what()));
        return m_window.get();
    }

    std::optional<DatabaseException> unusable;
    openDatabase(unusable);
    if (unusable) {
        const StartupErrorWindow::Message message = StartupErrorWindow::databaseMessage(unusable->fileProblem());
        fail(message.arabic, message.english, unusable->message());
        return m_window.get();
    }

    // The trace log learns the device before anything can write to it.
    m_scope->syncTrace().init(DeviceInfo::deviceId(), std::nullopt);
    initializePushMessaging();
    initializeNotifications();

    // Receipts print through the system's print dialog; files leave through its "Save as…".
    m_scope->service<PrintService>().setHost(std::make_shared<SystemPrintHost>());
    m_scope->service<ShareService>().setHost(std::make_shared<SystemShareHost>());
    m_scope->service<LinkService>().setHost(std::make_shared<SystemLinkHost>());
    m_window = std::make_unique<VeltanoApp>(*m_scope);
    return m_window.get();
}

void AppStartup::openDatabase(std::optional<DatabaseException> &unusable)
{
    AppDatabase &db = m_scope->appDatabase();
    // Made on the first report, so an opening without an upgrade shows nothing.
    std::unique_ptr<UpgradeProgressWindow> progress;
    const QMetaObject::Connection reports =
        QObject::connect(&db, &AppDatabase::upgradeProgress, [&progress](int done, int total) {
            if (!progress) {
                progress = std::make_unique<UpgradeProgressWindow>();
                progress->setProgress(done, total);
                progress->show();
                return;
            }
            progress->setProgress(done, total);
        });
    QCoro::waitFor(tryOpen(&db, &unusable));
    QObject::disconnect(reports);
    if (progress)
        progress->hide();
}

void AppStartup::fail(const QString &arabic, const QString &english, const QString &detail)
{
    m_failed = true;
    qCritical().noquote() << "Startup:" << english << detail;
    m_window = std::make_unique<StartupErrorWindow>(StartupErrorWindow::Message{arabic, english}, detail);
}
