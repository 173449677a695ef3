#pragma once

#include "core/utils/share_host.h"

#include <functional>
#include <optional>

class QWidget;

// The desktop's way to share a written file: a dialog over the active window naming the file,
// whose "Save as…" copies it where the user chooses and whose "Show in folder" opens the folder
// that holds it.
class SystemShareHost : public ShareHost
{
public:
    // Asks where to save a copy, proposing a path; none when the user cancels. Tests and
    // screenshots answer without a real file dialog.
    using SavePicker = std::function<std::optional<QString>(QWidget *from, const QString &proposed)>;

    explicit SystemShareHost(SavePicker pick = {});

    QCoro::Task<void> share(QString path, QString mimeType, QString subject) override;

    // Copies the file to `target`, replacing a file there; throws with the reason when it cannot.
    static void copyReplacing(const QString &path, const QString &target);

private:
    SavePicker m_pick;
};
