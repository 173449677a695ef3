#include "shared/widgets/file_dialogs.h"

#include "child_scope.h"
#include "test_scope.h"
#include "wait_until.h"

#include "core/db/app_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

// A file dialog looking through the data folder while the database is open, and another program
// opening the database afterwards: everything the application writes stays in the file.

namespace {

// The child is this test program again: another program that opens the database file in the
// first line of its orders for reading and writing, counts the contacts and closes it.
constexpr char kReaderOrders[] = "VELTANO_DIALOG_READER_CHILD";

// Another program opens the file, finds that many contacts and closes it again.
bool anotherProgramFinds(const QString &databasePath, int contacts)
{
    TestAsChild reader(kReaderOrders, {databasePath}, u"FileDialogsReaderChild.*"_qs);
    return reader.waitForLine("contacts " + QByteArray::number(contacts)) && reader.finished();
}

// The user's folders as the desktop names them (XDG), with the documents folder at path, while
// this lives.
class DocumentsFolderAt
{
public:
    explicit DocumentsFolderAt(const QString &path) : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        QFile names(m_config.filePath(u"user-dirs.dirs"_qs));
        EXPECT_TRUE(names.open(QIODevice::WriteOnly));
        names.write("XDG_DOCUMENTS_DIR=\"" + path.toUtf8() + "\"\n");
        names.close();
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    }
    ~DocumentsFolderAt()
    {
        if (m_previous.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_previous);
    }

private:
    QTemporaryDir m_config;
    QByteArray m_previous;
};

void addContacts(TestScope &scope, const QString &prefix, int count)
{
    for (int i = 0; i < count; ++i)
        await(scope.database().rawExecute(u"INSERT INTO contacts (id, name) VALUES (?, ?)"_qs,
                                          {prefix + QString::number(i), prefix}, {u"contacts"_qs}));
}

} // namespace

TEST(FileDialogsReaderChild, DISABLED_run)
{
    const QStringList orders = TestAsChild::orders(kReaderOrders);
    if (orders.isEmpty())
        GTEST_SKIP() << "the child of FileDialogs";
    ASSERT_EQ(orders.size(), 1);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(orders[0].toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt *count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM contacts", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    const int contacts = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    // Closing is where a program that takes itself for the file's only user folds the
    // write-ahead log into the file and removes it.
    ASSERT_EQ(sqlite3_close(db), SQLITE_OK);
    sayToParent(QByteArray("contacts " + QByteArray::number(contacts)).constData());
}

TEST(FileDialogs, aDialogOnTheDataFolderLeavesTheDatabaseHeldSoAnotherProgramLosesNothing)
{
    TestScope scope;
    addContacts(scope, u"before"_qs, 1);
    const QDir folder(scope.dataDir());
    ASSERT_TRUE(folder.exists(QString::fromLatin1(AppDatabase::fileName) + u"-wal"_qs));
    ASSERT_TRUE(folder.exists(QString::fromLatin1(AppDatabase::fileName) + u"-shm"_qs));
    // The data folder is the user's documents folder, as it is unless VELTANO_DATA_DIR is set.
    DocumentsFolderAt documents(folder.absolutePath());
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), folder.absolutePath());
    {
        std::unique_ptr<QFileDialog> dialog(FileDialogs::make(nullptr, u"Choose"_qs));
        EXPECT_EQ(dialog->directory(), folder) << "it opens on the documents folder";
        auto *model = dialog->findChild<QFileSystemModel *>();
        ASSERT_TRUE(model);
        QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
        dialog->show();
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(loaded.begin(), loaded.end(), [&](const QList<QVariant> &arguments) {
                return arguments.at(0) == folder.absolutePath();
            });
        }));
        // Every file with its icon and its kind, as the dialog's list shows them.
        for (const QString &name : folder.entryList(QDir::Files)) {
            const QModelIndex file = model->index(folder.filePath(name));
            ASSERT_TRUE(file.isValid()) << name.toStdString();
            model->data(file, Qt::DecorationRole);
            EXPECT_FALSE(model->data(file.siblingAtColumn(2)).toString().isEmpty());
        }
        QCoreApplication::processEvents();
    }

    ASSERT_TRUE(anotherProgramFinds(scope.databasePath(), 1));
    addContacts(scope, u"after"_qs, 5);
    EXPECT_TRUE(anotherProgramFinds(scope.databasePath(), 6)) << "the application's last writes are in the file";
    scope.reopenDatabase();
    EXPECT_EQ(await(scope.database().rawSelect(u"SELECT id FROM contacts"_qs)).size(), 6u);
}
