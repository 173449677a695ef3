#pragma once

#include <QString>

#include <optional>

class QFileDialog;
class QWidget;

// The file dialogs of the application. Each opens on the user's documents folder and tells a
// file's kind by its name alone, never by reading it: the data folder may be that folder, and a
// dialog that opened and closed the database file or its -wal and -shm files in this process would
// drop the locks SQLite holds on them (closing any descriptor of a file ends every POSIX lock the
// process has on it), so another program opening the file would take it for unused. For the same
// reason the dialog is always Qt's own: a platform dialog browses inside this process too, and
// looks into files as it likes.
class FileDialogs
{
public:
    // One existing file, of the kinds filter names ("CSV (*.csv)"); nothing when cancelled.
    static std::optional<QString> chooseFile(QWidget *from, const QString &title, const QString &filter);
    // Where to write a file, proposing fileName; nothing when cancelled.
    static std::optional<QString> chooseSaveTarget(QWidget *from, const QString &title, const QString &fileName);
    // An existing folder; nothing when cancelled.
    static std::optional<QString> chooseFolder(QWidget *from, const QString &title);

    // The dialog both run, made but not shown; the caller deletes it.
    static QFileDialog *make(QWidget *from, const QString &title);
};
