#pragma once

#include "core/utils/share_host.h"

#include <functional>
#include <optional>

class QWidget;

// The desktop's way to share written files: a dialog over the active window naming them, whose
// "Save as…" copies one file where the user chooses (several files: into the folder the user
// chooses, each under its own name) and whose "Show in folder" opens the folder that holds the
// first.
class SystemShareHost : public ShareHost
{
public:
    // Asks where to save a copy, proposing a path; none when the user cancels. Tests and
    // screenshots answer without a real file dialog.
    using SavePicker = std::function<std::optional<QString>(QWidget *from, const QString &proposed)>;
    // Asks for the folder that takes copies of several files; none when the user cancels.
    using FolderPicker = std::function<std::optional<QString>(QWidget *from)>;

    explicit SystemShareHost(SavePicker pick = {}, FolderPicker pickFolder = {});

    QCoro::Task<void> share(ShareRequest request) override;

    // Copies the file to `target`, replacing a file there; throws with the reason when it cannot.
    static void copyReplacing(const QString &path, const QString &target);

private:
    SavePicker m_pick;
    FolderPicker m_pickFolder;
};
