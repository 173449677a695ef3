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

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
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
        SystemShareHost host([this](QWidget *, const QString &offered) {
            proposed = offered;
            return chosen;
        });
        std::optional<QString> failure;
        bool done = false;
        // Kept as a named object: the coroutine reads its captures after this line.
        const auto body = [&]() -> QCoro::Task<void> {
            try {
                auto shared = host.share(written, u"application/pdf"_qs, subject);
                co_await shared;
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
            done = true;
        };
        auto sharing = body();
        VConfirmDialog *dialog = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (dialog = window.findChild<VConfirmDialog *>()) != nullptr; }));
        if (dialog) {
            EXPECT_EQ(dialog->title(), subject);
            EXPECT_EQ(s(dialog->confirmButton()->label()), "Save as…");
            save ? dialog->confirm() : dialog->cancel();
        }
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return failure;
    }

    TestScope scope;
    QWidget window;
    QTemporaryDir dir;
    QString written;
    QString proposed;
    std::optional<QString> chosen;
};

} // namespace

TEST_F(SystemShareHostTest, saveAsCopiesTheFileWhereTheUserChoseReplacingWhatWasThere)
{
    const QString target = dir.filePath(u"kept/statement.pdf"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"kept"_qs)));
    write(target, "an older statement, longer than the new one");
    chosen = target;

    EXPECT_FALSE(shareAnswering(true));
    EXPECT_TRUE(proposed.endsWith(u"/statement-Salma.pdf"_qs)) << s(proposed);
    EXPECT_EQ(contentOf(target), QByteArray("%PDF the statement"));
    EXPECT_EQ(contentOf(written), QByteArray("%PDF the statement"));
}

// A file shared under a title is offered under its own name, extension and all.
TEST_F(SystemShareHostTest, saveAsOffersTheFilesOwnNameWhateverTheTitle)
{
    chosen = std::nullopt;
    EXPECT_FALSE(shareAnswering(true, u"Contacts Export"_qs));
    EXPECT_TRUE(proposed.endsWith(u"/statement-Salma.pdf"_qs)) << s(proposed);
}

TEST_F(SystemShareHostTest, closingTheDialogOrTheFilePickerCopiesNothing)
{
    const QString target = dir.filePath(u"statement.pdf"_qs);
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
    chosen = dir.filePath(u"no such folder/statement.pdf"_qs);
    const std::optional<QString> failure = shareAnswering(true);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(*chosen)) << s(*failure);

    // Saving onto the file itself leaves it whole.
    EXPECT_NO_THROW(SystemShareHost::copyReplacing(written, written));
    EXPECT_EQ(contentOf(written), QByteArray("%PDF the statement"));
}
