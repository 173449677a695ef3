/*
 * Runs the sync debug page against files in a test folder, a fake share host and a clock that the
 * fixture steps by hand. Tests put trace files in place or let the page write snapshots, tap a row
 * or button, and then compare the status text, the file lists and what the host received.
 * Snapshots and exports finish later and are waited for through isBusy(), while purges are checked
 * right after the click. Opening the page again in one test shows what was kept in the
 * preferences.
 */
#include "features/settings/ui/screens/sync_debug_screen.h"

#include "build_settings.h"
#include "core/storage/preferences.h"
#include "core/sync/debug/sync_snapshot.h"
#include "core/sync/debug/sync_trace.h"
#include "core/utils/share_service.h"
#include "fake_share_host.h"
#include "features/settings/data/sync_debug_files.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_snack_bar.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

// The debug page as a developer uses it: the trace switched, snapshots made, files purged and
// exported through the share sheet (a fake one here), each step told in the status box.

namespace {

// Creates the folder if needed and fills the file with filler, since only names and sizes matter
// to these tests. A failed assertion ends this function, not the calling test.
void writeFile(const QString &path, qint64 bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// Keeps one file from being deleted while it lives: immutable for a privileged user (who may
// delete anything otherwise), its folder read-only for anyone else.
class Undeletable
{
public:
    explicit Undeletable(QString path) : m_path(std::move(path)), m_folder(QFileInfo(m_path).absolutePath())
    {
#if defined(Q_OS_LINUX)
        // Permission bits do not stop a privileged user, so the file itself gets the immutable
        // flag, which does.
        if (geteuid() == 0) {
            m_immutable = setImmutable(true);
            return;
        }
#endif
        // Deleting a file takes write permission on its folder, not on the file. Read and execute
        // stay, so the folder can still be listed and the file found. The old permissions are kept
        // for the destructor.
        m_permissions = QFile::permissions(m_folder);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~Undeletable()
    {
#if defined(Q_OS_LINUX)
        // The flag has to come off again, or neither a later purge nor the clean-up of the test
        // folder could delete the file.
        if (m_immutable) {
            setImmutable(false);
            return;
        }
#endif
        QFile::setPermissions(m_folder, m_permissions);
    }
    // Asked after a purge, this tells whether the protection really worked where the test runs, so
    // a deleted file is not mistaken for a wrong status text.
    bool holds() const { return QFile::exists(m_path); }

private:
#if defined(Q_OS_LINUX)
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        // The present flags are read first and only the immutable bit is changed, so other
        // attributes of the file survive. False means the file could not be opened or one of the
        // two calls failed.
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }
    bool m_immutable = false;
#endif
    // Must stay before m_folder: members are initialised in the order they are declared, and
    // m_folder is worked out from m_path.
    QString m_path;
    QString m_folder;
    QFileDevice::Permissions m_permissions;
};

TEST(SyncDebugFiles, sizesAreLabelledInBytesKilobytesOrMegabytesWithOneDecimal)
{
    // The unit is chosen from the byte count before rounding. 1536 / 1024 gives 1.5KB, and
    // 1048575, one byte short of a megabyte, is still divided by 1024 and rounds to 1024.0KB
    // instead of turning into 1.0MB.
    const struct
    {
        qint64 bytes;
        const char *label;
    } cases[] = {{0, "0B"},         {512, "512B"},         {1023, "1023B"},      {1024, "1.0KB"},
                 {1536, "1.5KB"},   {1048575, "1024.0KB"}, {1048576, "1.0MB"},   {5 * 1048576, "5.0MB"}};
    for (const auto &c : cases)
        EXPECT_EQ(s(SyncDebugFiles::sizeLabel(c.bytes)), c.label) << c.bytes;
}

TEST(SyncDebugFiles, aPurgeThatLeftFilesSaysHowManyInsteadOfDone)
{
    // The given text is used only when nothing remains; with 2 files left it is replaced, so the
    // page cannot report a purge as done when it was not.
    EXPECT_EQ(s(SyncDebugFiles::purgeStatus(u"Trace files purged."_qs, 0)), "Trace files purged.");
    EXPECT_EQ(s(SyncDebugFiles::purgeStatus(u"Snapshot files purged."_qs, 2)), "Purge incomplete: 2 file(s) remain");
}

struct SyncDebugScreenTest : ::testing::Test
{
    SyncDebugScreenTest()
    {
        host = std::make_shared<FakeShareHost>();
        // Set before any page is opened, so no test reaches a real share sheet.
        scope.appScope().service<ShareService>().setHost(host);
    }
    ~SyncDebugScreenTest() override
    {
        // The page is deleted while the scope, window and host still exist. Deleting a child
        // widget also takes it out of its parent, so the window does not delete it again.
        delete screen;
        // A test that stopped early may have left the host holding.
        host->hold = false;
    }

    void open()
    {
        // Each call gives a new page on the same services and files, as if the user had left and
        // come back. The first time screen is null and deleting it does nothing.
        delete screen;
        if (!window.layout())
            new QVBoxLayout(&window);
        // The clock moves on by one millisecond before each reading, so no two readings are equal
        // and the first is nowMs + 1.
        screen = new SyncDebugScreen(scope.appScope(), &window, [this] { return ++nowMs; });
        window.layout()->addWidget(screen);
        window.resize(700, 1000);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }
    QString traceFolder() { return scope.appScope().syncTrace().folderPath(); }
    QString status() { return screen->status().value_or(QString()); }
    void tap(VCard *row) { QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center()); }

    TestScope scope;
    std::shared_ptr<FakeShareHost> host;
    QWidget window;
    SyncDebugScreen *screen = nullptr;
    qint64 nowMs = 1'773'400'000'000;
};

TEST_F(SyncDebugScreenTest, anEmptyDeviceShowsNoFilesNoPurgeAndHasNothingToExport)
{
    open();
    EXPECT_FALSE(screen->traceSwitch()->isChecked());
    EXPECT_EQ(screen->traceLabels(), QStringList{u"No files yet."_qs});
    EXPECT_EQ(screen->snapshotLabels(), QStringList{u"No snapshots yet."_qs});
    EXPECT_FALSE(screen->purgeTraceButton()->isVisibleTo(screen));
    EXPECT_FALSE(screen->purgeSnapshotsButton()->isVisibleTo(screen));

    tap(screen->exportRow());
    // Both conditions are needed: not being busy could also be true before the export has begun.
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && status() == u"Nothing to export yet."; })) << s(status());
    EXPECT_TRUE(host->shared.empty()) << "no sheet opens";
}

TEST_F(SyncDebugScreenTest, theSwitchWritesTheSettingAndTheTraceFollowsIt)
{
    open();
    screen->traceSwitch()->click();
    EXPECT_EQ(scope.preferences().boolean(QString::fromLatin1(SyncTrace::enabledKey)), true);
    EXPECT_TRUE(scope.appScope().syncTrace().isEnabled());
    ASSERT_TRUE(VSnackBar::shown(&window));
    EXPECT_EQ(VSnackBar::shown(&window)->text(), u"Sync trace ENABLED"_qs);
    screen->traceSwitch()->click();
    EXPECT_FALSE(scope.appScope().syncTrace().isEnabled());
    EXPECT_EQ(VSnackBar::shown(&window)->text(), u"Sync trace DISABLED"_qs);

    // The trace was just switched off, so writing the setting directly and reopening shows that
    // the page takes its value from the store.
    scope.preferences().setBoolean(QString::fromLatin1(SyncTrace::enabledKey), true);
    open();
    EXPECT_TRUE(screen->traceSwitch()->isChecked()) << "the page opens with the stored value";
}

TEST_F(SyncDebugScreenTest, aLocalSnapshotWritesOneFileUnderOneDeviceIdentifierKeptForLaterSnapshots)
{
    open();
    tap(screen->localSnapshotRow());
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // The time of day differs on every run, so only its form is checked.
    static const QRegularExpression wrote(QStringLiteral("^Wrote 1 file\\(s\\) at \\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(wrote.match(status()).hasMatch()) << s(status());
    ASSERT_EQ(screen->snapshotFiles().size(), 1);
    const std::optional<QString> identifier =
        scope.preferences().string(QString::fromLatin1(SyncDebugFiles::deviceIdKey));
    ASSERT_TRUE(identifier);
    // The number is the clock's first reading: 1773400000000 + 1.
    EXPECT_EQ(*identifier, u"windows-1773400000001"_qs);
    EXPECT_TRUE(screen->snapshotFiles().front().fileName().contains(*identifier))
        << s(screen->snapshotFiles().front().fileName());
    EXPECT_TRUE(screen->snapshotLabels().front().startsWith(screen->snapshotFiles().front().fileName() + u" · "_qs));
    EXPECT_TRUE(screen->purgeSnapshotsButton()->isVisibleTo(screen));

    open();
    tap(screen->localSnapshotRow());
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && status().startsWith(u"Wrote"_qs); }));
    // The clock has moved on since the first snapshot, so an identifier made anew would carry a
    // different number.
    EXPECT_EQ(scope.preferences().string(QString::fromLatin1(SyncDebugFiles::deviceIdKey)), identifier)
        << "made once, then reused";
}

TEST_F(SyncDebugScreenTest, theExportSharesEveryTraceThenSnapshotFileAndTapsWaitWhileItRuns)
{
    // The days are written out of order on purpose: a list sorted by the time of writing would not
    // come out as 13, 12, 11 below.
    writeFile(traceFolder() + u"/sync_trace_a_2026-03-12.jsonl"_qs, 1536);
    writeFile(traceFolder() + u"/sync_trace_a_2026-03-13.jsonl"_qs, 1023);
    writeFile(traceFolder() + u"/sync_trace_a_2026-03-11.jsonl"_qs, 20);
    writeFile(traceFolder() + u"/sync_trace_a_2026-03-10.jsonl"_qs, 1048576);
    open();
    // Day 10 is the fourth file and is left out of the labels, but the export further down still
    // includes it.
    EXPECT_EQ(screen->traceLabels(),
              (QStringList{u"sync_trace_a_2026-03-13.jsonl · 1023B"_qs, u"sync_trace_a_2026-03-12.jsonl · 1.5KB"_qs,
                           u"sync_trace_a_2026-03-11.jsonl · 20B"_qs}))
        << "the newest three";
    tap(screen->localSnapshotRow());
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    ASSERT_EQ(screen->snapshotFiles().size(), 1) << s(status());
    const QString snapshot = screen->snapshotFiles().front().absoluteFilePath();

    // Keeps the share from finishing, so the busy state can be looked at for as long as needed.
    host->hold = true;
    tap(screen->exportRow());
    ASSERT_TRUE(waitUntil([&] { return host->waiting == 1; }));
    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(s(status()), "Flushing trace + preparing files…");
    EXPECT_FALSE(screen->localSnapshotRow()->isEnabled());
    EXPECT_FALSE(screen->purgeTraceButton()->isEnabled());
    EXPECT_FALSE(screen->traceSwitch()->isEnabled());
    // The rows are disabled by now, so the methods are called directly to check that they turn
    // down a second run by themselves.
    auto again = screen->generateSnapshot(false);
    auto exportAgain = screen->exportAll();
    EXPECT_EQ(screen->snapshotFiles().size(), 1) << "a snapshot asked while busy does nothing";
    // The one entry is the export still being held.
    EXPECT_EQ(host->shared.size(), 1u) << "so does a second export";

    host->hold = false;
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    // Four trace files and one snapshot make 5.
    EXPECT_EQ(s(status()), "Shared 5 file(s).");
    const FakeShareHost::Shared &shared = host->shared.front();
    EXPECT_EQ(s(shared.subject), "Veltano sync debug export");
    EXPECT_EQ(s(shared.text),
              "Sync trace + snapshot export (" + std::string(veltano::build::debugTenantWord) + "). 5 file(s).");
    // Asserted before the indexing below. Positions 0 to 3 are the traces from newest to oldest,
    // and 4 is the snapshot.
    ASSERT_EQ(shared.files.size(), 5u);
    EXPECT_TRUE(shared.files[0].path.endsWith(u"sync_trace_a_2026-03-13.jsonl"_qs));
    EXPECT_TRUE(shared.files[3].path.endsWith(u"sync_trace_a_2026-03-10.jsonl"_qs));
    EXPECT_EQ(shared.files[3].bytes.size(), 1048576);
    EXPECT_EQ(shared.files[4].path, snapshot) << "trace files first, then snapshots";
}

TEST_F(SyncDebugScreenTest, aFailedExportSaysWhy)
{
    writeFile(traceFolder() + u"/sync_trace_a_2026-03-12.jsonl"_qs, 10);
    open();
    // Set before the tap; the host's own words must reach the status after "Export failed: ".
    host->failure = u"The disk is full."_qs;
    tap(screen->exportRow());
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy() && status().startsWith(u"Export failed"_qs); }));
    EXPECT_EQ(s(status()), "Export failed: The disk is full.");
}

TEST_F(SyncDebugScreenTest, purgingEmptiesEachListAndAPurgeThatLeavesFilesSaysSo)
{
    writeFile(traceFolder() + u"/sync_trace_a_2026-03-12.jsonl"_qs, 10);
    open();
    tap(screen->localSnapshotRow());
    ASSERT_TRUE(waitUntil([&] { return !screen->isBusy(); }));
    ASSERT_TRUE(screen->purgeTraceButton()->isVisibleTo(screen));

    screen->purgeTraceButton()->click();
    EXPECT_EQ(s(status()), "Trace files purged.");
    EXPECT_TRUE(screen->traceFiles().isEmpty());
    EXPECT_FALSE(screen->purgeTraceButton()->isVisibleTo(screen));
    // The folder goes along with its files.
    EXPECT_FALSE(QDir(traceFolder()).exists());

    ASSERT_EQ(screen->snapshotFiles().size(), 1) << s(status());
    {
        const QString stuck = screen->snapshotFiles().front().absoluteFilePath();
        // Protects the snapshot until the end of this block, where its destructor makes the file
        // deletable again for the second purge.
        Undeletable keep(stuck);
        screen->purgeSnapshotsButton()->click();
        ASSERT_TRUE(keep.holds()) << "the file could be deleted after all";
        EXPECT_EQ(s(status()), "Purge incomplete: 1 file(s) remain");
        // The list must still name the file that stayed, and the purge button must remain so the
        // user can try again.
        EXPECT_EQ(screen->snapshotFiles().size(), 1);
        EXPECT_TRUE(screen->purgeSnapshotsButton()->isVisibleTo(screen));
    }
    // The same click now succeeds, so an incomplete purge does not stand in the way of a later
    // one.
    screen->purgeSnapshotsButton()->click();
    EXPECT_EQ(s(status()), "Snapshot files purged.");
    EXPECT_FALSE(screen->purgeSnapshotsButton()->isVisibleTo(screen));
}

} // namespace
