#include "shared/widgets/file_dialogs.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>

namespace {

// The icon and the kind of a file from its name; the provider Qt would use reads a file whose
// name does not settle its kind (a database file's -wal and -shm among them).
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo &info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        if (info.isDir())
            return icon(Folder);
        return QIcon::fromTheme(mimeOf(info).iconName(), icon(File));
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QFileIconProvider::type(info);
        const QMimeType mime = mimeOf(info);
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeType mimeOf(const QFileInfo &info) const
    {
        return m_mimes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    }

    QMimeDatabase m_mimes;
};

std::optional<QString> runFileDialog(QFileDialog *dialog)
{
    // The window it opened from may close meanwhile, and take the dialog with it.
    const QPointer<QFileDialog> open(dialog);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!open)
        return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog;
    if (!accepted || chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

} // namespace

QFileDialog *FileDialogs::make(QWidget *from, const QString &title)
{
    // Made once and kept to the end: a dialog's model may ask it for an icon until it is gone.
    static auto *const iconProvider = new NameOnlyIconProvider;
    auto *dialog = new QFileDialog(from, title, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Set before the event loop runs again: the model asks for the icons of the folder's files as
    // their list arrives.
    dialog->setIconProvider(iconProvider);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    return dialog;
}

std::optional<QString> FileDialogs::chooseFile(QWidget *from, const QString &title, const QString &filter)
{
    QFileDialog *dialog = make(from, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    return runFileDialog(dialog);
}

std::optional<QString> FileDialogs::chooseSaveTarget(QWidget *from, const QString &title, const QString &fileName)
{
    QFileDialog *dialog = make(from, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(fileName);
    return runFileDialog(dialog);
}

std::optional<QString> FileDialogs::chooseFolder(QWidget *from, const QString &title)
{
    QFileDialog *dialog = make(from, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog);
}
