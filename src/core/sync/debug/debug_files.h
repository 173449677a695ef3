#pragma once

#include <QDir>
#include <QFileInfo>
#include <QFileInfoList>
#include <QString>

#include <algorithm>

// The diagnostic files of one folder, as the debug screen lists and shares them.
namespace DebugFiles {

// The folder's plain files whose names end in suffix, by full path in descending order (the
// newest of each kind first, as their names end in their time); empty when it cannot be read.
inline QFileInfoList listed(const QString &folder, const QString &suffix)
{
    try {
        QFileInfoList files;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().endsWith(suffix))
                files.append(entry);
        }
        std::sort(files.begin(), files.end(),
                  [](const QFileInfo &a, const QFileInfo &b) { return a.absoluteFilePath() > b.absoluteFilePath(); });
        return files;
    } catch (...) {
        return {};
    }
}

// Deletes the folder with everything in it, when it exists.
inline void purge(const QString &folder)
{
    QDir dir(folder);
    if (dir.exists())
        dir.removeRecursively();
}

} // namespace DebugFiles
