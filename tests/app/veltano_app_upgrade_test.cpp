// Named to sort after veltano_app_test.cpp: start-up writes some of its lines once per process,
// and the start-up test there reads them from the first start of its process.
#include "app/ui/app_startup.h"

#include "app/ui/startup_error_window.h"
#include "app/ui/upgrade_progress_window.h"
#include "app/ui/veltano_app.h"
#include "app_look_guard.h"
#include "core/db/app_database.h"
#include "schema_fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <functional>

namespace {

// What the upgrade window said when it appeared and when it went.
struct Sighting
{
    QEvent::Type event;
    QString arabicStep;
    QString englishStep;
};

// Reads the upgrade window from outside. In these tests the window comes and goes inside start(),
// which hands back no pointer to it, so its texts are taken from the events that pass through the
// application.
class UpgradeWindowWatch : public QObject
{
public:
    // A filter on qApp sees events before their receivers do, so the watch has to be made before
    // start() runs.
    UpgradeWindowWatch() { qApp->installEventFilter(this); }
    ~UpgradeWindowWatch() override { qApp->removeEventFilter(this); }

    std::vector<Sighting> sightings;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Child widgets get Show and Hide events too; the object name picks out the window itself,
        // which is why one appearance gives one sighting.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
            watched->objectName() == u"upgradeProgress") {
            // Nothing but the name vouches for this cast, so the name must stay with a widget.
            auto *window = static_cast<QWidget *>(watched);
            // A missing label reads as an empty text, so a renamed label fails the comparison in
            // the test instead of crashing the filter.
            const auto text = [&](const char *name) {
                const QLabel *label = window->findChild<QLabel *>(QString::fromLatin1(name));
                return label ? label->text() : QString();
            };
            // The texts are copied now, since the window may be gone when the test looks at them.
            sightings.push_back({event->type(), text("upgradeStepArabic"), text("upgradeStepEnglish")});
        }
        // False passes the event on; true would keep the window from handling it.
        return false;
    }
};

bool anUpgradeWindowIsLeft()
{
    // The list also holds hidden windows, so this finds one that was hidden but not deleted.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<UpgradeProgressWindow *>(w))
            return true;
    return false;
}

class AppStartupUpgrade : public ::testing::Test
{
    AppLookGuard m_look;

protected:
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above it.
    QString path = dir.filePath(QString::fromLatin1(AppDatabase::fileName));
};

} // namespace

TEST_F(AppStartupUpgrade, anOldFileShowsEachStepOfTheUpgradeThenTheApplication)
{
    schema_fixtures::buildAtVersion(path, 35);
    // One step for each schema version: were the current version 40, the five steps would run from
    // "Step 1 of 5" to "Step 5 of 5".
    const int steps = AppDatabase::schemaVersion - 35;
    UpgradeWindowWatch watch;
    AppStartup startup(dir.path());
    QWidget *window = startup.start();

    ASSERT_FALSE(startup.failed());
    EXPECT_TRUE(qobject_cast<VeltanoApp *>(window));
    ASSERT_EQ(watch.sightings.size(), 2u) << "shown once, hidden once";
    EXPECT_EQ(watch.sightings[0].event, QEvent::Show);
    EXPECT_EQ(watch.sightings[0].englishStep, QStringLiteral("Step 1 of %1").arg(steps));
    EXPECT_EQ(watch.sightings[0].arabicStep, UpgradeProgressWindow::arabicStep(1, steps));
    EXPECT_EQ(watch.sightings[1].event, QEvent::Hide);
    // A single arg() fills both places, as it replaces every occurrence of the lowest marker.
    EXPECT_EQ(watch.sightings[1].englishStep, QStringLiteral("Step %1 of %1").arg(steps));
    EXPECT_FALSE(anUpgradeWindowIsLeft());
    // Asks the file through another connection, so this is the version stored there.
    EXPECT_EQ(SqlConnection(path).userVersion(), AppDatabase::schemaVersion);
}

TEST_F(AppStartupUpgrade, aFileThatNeedsNoUpgradeShowsNoProgress)
{
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> make;
    };
    const Case cases[] = {
        {"no file yet", [](const QString &) {}},
        {"a file of this version",
         [](const QString &file) {
             // The database is closed when the lambda returns, before start-up opens the same
             // file.
             AppDatabase db(file);
             QCoro::waitFor(db.open());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a file left by the first start cannot turn up in the
        // second.
        QTemporaryDir folder;
        c.make(folder.filePath(QString::fromLatin1(AppDatabase::fileName)));
        UpgradeWindowWatch watch;
        AppStartup startup(folder.path());
        QWidget *window = startup.start();
        ASSERT_FALSE(startup.failed());
        EXPECT_TRUE(qobject_cast<VeltanoApp *>(window));
        EXPECT_TRUE(watch.sightings.empty());
    }
}

TEST_F(AppStartupUpgrade, anUpgradeThatFailsGoesFromTheProgressToTheErrorWindow)
{
    // From version 38 the step to 39 is the first to run. The window counts steps from 1 while the
    // error names the schema version, hence "Step 1" and "step 39" for the same step.
    schema_fixtures::buildAtVersion(path, 38);
    {
        SqlConnection c(path);
        // Two contacts share the server id 'S', and the trigger aborts a delete from the table.
        // The step to 39 has to run into that abort for this test to mean anything.
        c.executeScript(u"INSERT INTO contacts (id, server_id, name) VALUES ('a', 'S', 'A'), ('b', 'S', 'B'); "
                        "CREATE TRIGGER keep_contacts BEFORE DELETE ON contacts BEGIN SELECT RAISE(ABORT, 'contacts "
                        "are kept'); END"_qs);
    }
    UpgradeWindowWatch watch;
    AppStartup startup(dir.path());
    QWidget *window = startup.start();

    ASSERT_TRUE(startup.failed());
    ASSERT_TRUE(qobject_cast<StartupErrorWindow *>(window));
    const QLabel *detail = window->findChild<QLabel *>(u"startupErrorDetail"_qs);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->text().contains(u"failed at step 39"_qs)) << detail->text().toStdString();
    ASSERT_EQ(watch.sightings.size(), 2u);
    EXPECT_EQ(watch.sightings[0].englishStep, QStringLiteral("Step 1 of %1").arg(AppDatabase::schemaVersion - 38));
    // The step that failed is the last one shown.
    EXPECT_EQ(watch.sightings[1].event, QEvent::Hide);
    EXPECT_EQ(watch.sightings[1].englishStep, QStringLiteral("Step 1 of %1").arg(AppDatabase::schemaVersion - 38));
    EXPECT_FALSE(anUpgradeWindowIsLeft());
}

TEST(UpgradeProgressWindow, namesTheRunningStepInBothLanguages)
{
    struct Case
    {
        // `done` counts finished steps, so the step named is done + 1, held at total: 4 of 11
        // names step 5 while the bar stands at 4.
        int done, total;
        const char *english;
        const char *arabic;
        int bar;
    };
    const Case cases[] = {
        {0, 11, "Step 1 of 11", "الخطوة ١ من ١١", 0},
        {4, 11, "Step 5 of 11", "الخطوة ٥ من ١١", 4},
        // Once all are done the last stays named.
        {11, 11, "Step 11 of 11", "الخطوة ١١ من ١١", 11},
    };
    UpgradeProgressWindow window;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.english);
        window.setProgress(c.done, c.total);
        const auto *arabic = window.findChild<QLabel *>(u"upgradeStepArabic"_qs);
        const auto *english = window.findChild<QLabel *>(u"upgradeStepEnglish"_qs);
        ASSERT_TRUE(arabic && english);
        EXPECT_EQ(english->text(), QString::fromUtf8(c.english));
        EXPECT_EQ(arabic->text(), QString::fromUtf8(c.arabic));
        EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(english->layoutDirection(), Qt::LeftToRight);
        EXPECT_EQ(window.findChild<QProgressBar *>(u"upgradeProgressBar"_qs)->value(), c.bar);
    }
    // Closing it cannot stop the upgrade.
    window.show();
    // close() returns false when the window ignores the close event.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
}
