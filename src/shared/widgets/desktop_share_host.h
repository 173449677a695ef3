#pragma once

#include "core/utils/share_host.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// How a written file leaves the application on the desktop: "Save as…" proposes the user's
// documents folder under the file's name, copies the file there, then offers "Show in folder".
// Cancelling the dialog hands nothing over and is no failure.
class DesktopShareHost : public ShareHost
{
public:
    // Dialogs open over the context's window; without one, over the active window.
    explicit DesktopShareHost(QWidget *context = nullptr);

    // Where the user saves the file; none when they cancel. The platform's dialog by default.
    using SavePicker = std::function<std::optional<QString>(QWidget *context, const QString &subject,
                                                            const QString &suggested, const QString &filter)>;
    void setSavePicker(SavePicker picker) { m_pick = std::move(picker); }

    QCoro::Task<void> share(QString path, QString mimeType, QString subject) override;

    // Copies the file over whatever the target held; throws saying what failed.
    static void copyReplacing(const QString &from, const QString &to);

private:
    QPointer<QWidget> m_context;
    SavePicker m_pick;
};
