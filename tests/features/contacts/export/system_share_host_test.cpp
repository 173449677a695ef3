/*
 * Runs SystemShareHost on real files in a temporary directory and checks what reached the disk,
 * what the dialog said and which picker was asked. The fixture writes one source file, hands the
 * host two picker callbacks that record the call and return `chosen`, and answers the dialog
 * itself. A test sets `chosen` first, calls shareAnswering, then reads the recorded fields and the
 * files. The recorded fields last for the whole test, so a second share starts with what the first
 * one left unless the test resets it.
 */
#include "shared/widgets/system_share_host.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "std_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The desktop's sharing as a user meets it: a dialog naming the file, "Save as…" copying it
// where they choose (over a file already there), "Close" leaving it where it was written.

namespace {

// A file that cannot be opened reads as empty, so a missing copy shows up as a failed comparison
// with the expected bytes.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // ASSERT_TRUE returns from the enclosing function, which must be void. On failure it leaves
    // this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

struct SystemShareHostTest : ::testing::Test
{
    SystemShareHostTest()
    {
        window.setPalette(AppTheme::of(Brightness::Light).palette());
        window.resize(400, 700);
        window.show();
        written = dir.filePath(u"statement-Salma.pdf"_qs);
        write(written, "%PDF the statement");
    }

    // Shares the written file, answers the dialog, and gives what the share threw, if anything.
    std::optional<QString> shareAnswering(bool save, const QString &subject = u"statement-Salma.pdf"_qs)
    {
        return shareAnswering(ShareRequest::ofFile(written, u"application/pdf"_qs, subject), save);
    }

    // Plays the user: starts the share, waits for the dialog, notes its texts, presses one of its
    // buttons and waits for the share to end. An empty result means the share ended without an
    // exception.
    std::optional<QString> shareAnswering(ShareRequest request, bool save)
    {
        SystemShareHost host(
            [this](QWidget *, const QString &offered) {
                proposed = offered;
                return chosen;
            },
            [this](QWidget *) {
                folderAsked = true;
                return chosen;
            });
        // Copied now because the request is moved into share() before the dialog's title is
        // compared.
        const QString subject = request.subject;
        std::optional<QString> failure;
        bool done = false;
        // Kept as a named object: the coroutine reads its captures after this line.
        const auto body = [&]() -> QCoro::Task<void> {
            try {
                auto shared = host.share(std::move(request));
                co_await shared;
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
            // Set after the catch, so a share that throws ends the wait below as well.
            done = true;
        };
        auto sharing = body();
        VConfirmDialog *dialog = nullptr;
        // The assignment inside the condition keeps the dialog that was found. It stays null on a
        // timeout, hence the check before it is used.
        EXPECT_TRUE(waitUntil([&] { return (dialog = window.findChild<VConfirmDialog *>()) != nullptr; }));
        if (dialog) {
            EXPECT_EQ(dialog->title(), subject);
            shownMessage = dialog->message();
            confirmLabel = dialog->confirmButton()->label();
            save ? dialog->confirm() : dialog->cancel();
        }
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return failure;
    }

    // Members are destroyed in reverse order, so the scope outlives the window declared after it.
    TestScope scope;
    QWidget window;
    QTemporaryDir dir;
    QString written;
    // Stays empty unless the single-file picker was asked.
    QString proposed;
    bool folderAsked = false;
    // The answer of both pickers: a file path or a folder path, or nothing when the user closes
    // the picker.
    std::optional<QString> chosen;
    QString shownMessage;
    QString confirmLabel;
};

} // namespace

TEST_F(SystemShareHostTest, saveAsCopiesTheFileWhereTheUserChoseReplacingWhatWasThere)
{
    const QString target = dir.filePath(u"kept/statement.pdf"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"kept"_qs)));
    // The old content is 43 bytes and the new 18, so a copy that overwrote without truncating
    // would leave 25 old bytes at the end and fail the comparison.
    write(target, "an older statement, longer than the new one");
    chosen = target;

    EXPECT_FALSE(shareAnswering(true));
    EXPECT_EQ(s(confirmLabel), "Save as…");
    EXPECT_FALSE(folderAsked);
    EXPECT_TRUE(proposed.endsWith(u"/statement-Salma.pdf"_qs)) << s(proposed);
    EXPECT_EQ(contentOf(target), QByteArray("%PDF the statement"));
    EXPECT_EQ(contentOf(written), QByteArray("%PDF the statement"));
}

// A file shared under a title is offered under its own name, extension and all.
TEST_F(SystemShareHostTest, saveAsOffersTheFilesOwnNameWhateverTheTitle)
{
    // With no path chosen nothing is copied. The picker still runs, which is all the offered name
    // needs.
    chosen = std::nullopt;
    EXPECT_FALSE(shareAnswering(true, u"Contacts Export"_qs));
    EXPECT_TRUE(proposed.endsWith(u"/statement-Salma.pdf"_qs)) << s(proposed);
}

TEST_F(SystemShareHostTest, closingTheDialogOrTheFilePickerCopiesNothing)
{
    const QString target = dir.filePath(u"statement.pdf"_qs);
    // A target is ready here, so an empty `proposed` shows that cancelling the dialog never
    // reached the picker. The second half is the reverse: the picker is asked and gives nothing.
    chosen = target;
    EXPECT_FALSE(shareAnswering(false));
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_FALSE(QFile::exists(target));

    chosen.reset();
    EXPECT_FALSE(shareAnswering(true));
    EXPECT_FALSE(proposed.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(SystemShareHostTest, aCopyThatCannotBeMadeFailsWithWhereItWasGoing)
{
    // The parent folder does not exist, so the target cannot be created.
    chosen = dir.filePath(u"no such folder/statement.pdf"_qs);
    const std::optional<QString> failure = shareAnswering(true);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(*chosen)) << s(*failure);

    // Saving onto the file itself leaves it whole.
    EXPECT_NO_THROW(SystemShareHost::copyReplacing(written, written));
    EXPECT_EQ(contentOf(written), QByteArray("%PDF the statement"));
}

TEST_F(SystemShareHostTest, severalFilesAreCopiedUnderTheirOwnNamesIntoTheChosenFolderWithTheTextShown)
{
    const QString second = dir.filePath(u"trace/sync_trace_1.jsonl"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"trace"_qs)));
    write(second, "{\"event\":\"push.enqueue\"}\n");
    const QString target = dir.filePath(u"kept"_qs);
    ASSERT_TRUE(QDir().mkpath(target));
    // A file of the same name already in the folder must be replaced, as with a single file.
    write(target + u"/statement-Salma.pdf"_qs, "older");
    chosen = target;

    ShareRequest request{{{written, u"application/pdf"_qs}, {second, u"application/x-ndjson"_qs}},
                         u"Two files"_qs,
                         u"Sync trace + snapshot export (canary). 2 file(s)."_qs};
    EXPECT_FALSE(shareAnswering(std::move(request), true));
    EXPECT_TRUE(folderAsked);
    EXPECT_TRUE(proposed.isEmpty()) << "no single file's name is asked for";
    EXPECT_EQ(s(confirmLabel), "Save to folder…");
    EXPECT_TRUE(shownMessage.startsWith(u"Sync trace + snapshot export (canary). 2 file(s)."_qs)) << s(shownMessage);
    EXPECT_EQ(contentOf(target + u"/statement-Salma.pdf"_qs), QByteArray("%PDF the statement"));
    EXPECT_EQ(contentOf(target + u"/sync_trace_1.jsonl"_qs), QByteArray("{\"event\":\"push.enqueue\"}\n"));

    // Cleared so that the check at the end can be met only by the second share. Closing the folder
    // picker is no failure either.
    folderAsked = false;
    chosen.reset();
    ShareRequest cancelled{{{written, u"application/pdf"_qs}, {second, u"application/x-ndjson"_qs}}, u"Two"_qs, {}};
    EXPECT_FALSE(shareAnswering(std::move(cancelled), true));
    EXPECT_TRUE(folderAsked);
}
