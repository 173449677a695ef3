/*
 * Offers files already on disk in a confirm dialog, then copies them where a picker says. share
 * checks the request, builds the dialog, waits for the answer as a coroutine and hands each chosen
 * target to copyReplacing. Both pickers are replaceable functions, with the file dialogs as
 * defaults. Failures leave share as std::runtime_error, while a closed dialog or a cancelled
 * picker ends it quietly with nothing copied.
 */
#include "shared/widgets/system_share_host.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icons.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {

// Falls back to the first visible top-level widget, because no window is active while another
// application has the focus. Null means nothing is visible.
QWidget *activeWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            return top;
    return nullptr;
}

std::optional<QString> pickWithDialog(QWidget *from, const QString &proposed)
{
    return FileDialogs::chooseSaveTarget(from, ResponsiveContext::localized(from, u"Save as…"_qs, u"حفظ باسم…"_qs),
                                         proposed);
}

std::optional<QString> pickFolderWithDialog(QWidget *from)
{
    return FileDialogs::chooseFolder(from, ResponsiveContext::localized(from, u"Save to folder…"_qs, u"حفظ في مجلد…"_qs));
}

} // namespace

// An empty std::function tests false, so a picker left out is replaced by the real dialog.
SystemShareHost::SystemShareHost(SavePicker pick, FolderPicker pickFolder)
    : m_pick(pick ? std::move(pick) : SavePicker(&pickWithDialog)),
      m_pickFolder(pickFolder ? std::move(pickFolder) : FolderPicker(&pickFolderWithDialog))
{
}

void SystemShareHost::copyReplacing(const QString &path, const QString &target)
{
    // Saving a file onto itself ends here; otherwise the removal below would delete the source
    // before it is copied.
    if (QFileInfo(path) == QFileInfo(target))
        return;
    // QFile::copy refuses to overwrite, so a file at the target has to go first.
    if (QFile::exists(target) && !QFile::remove(target))
        throw std::runtime_error(("The file " + target + " could not be replaced").toStdString());
    QFile source(path);
    if (!source.copy(target))
        throw std::runtime_error(
            ("The file could not be saved to " + target + ": " + source.errorString()).toStdString());
}

QCoro::Task<void> SystemShareHost::share(ShareRequest request)
{
    if (request.files.empty())
        throw std::runtime_error("There is no file to share");
    QWidget *window = activeWindow();
    if (!window)
        throw std::runtime_error("No window is open to offer the file in");
    const auto tr = [window](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(window, english, arabic);
    };
    const bool several = request.files.size() > 1;
    auto *showInFolder =
        new VButton(tr(u"Show in folder"_qs, u"عرض في المجلد"_qs), VButtonVariant::ghost, VButtonSize::sm);
    showInFolder->setObjectName(QStringLiteral("shareShowInFolder"));
    showInFolder->setDsIcon(VIcons::search);
    const QString folder = QFileInfo(request.files.front().path).absolutePath();
    showInFolder->setOnPressed([folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });

    VConfirmOptions options;
    options.confirmLabel = several ? tr(u"Save to folder…"_qs, u"حفظ في مجلد…"_qs) : tr(u"Save as…"_qs, u"حفظ باسم…"_qs);
    options.cancelLabel = tr(u"Close"_qs, u"إغلاق"_qs);
    options.dsIcon = VIcons::download;
    options.content = showInFolder;
    const QString ready =
        several ? tr(u"The %1 files are ready. Save copies of them in a folder you choose, or open their folder."_qs,
                     u"الملفات (%1) جاهزة. احفظ نسخاً منها في مجلد تختاره، أو افتح المجلد الذي يحويها."_qs)
                      .arg(request.files.size())
                : tr(u"The file is ready. Save a copy where you want it, or open its folder."_qs,
                     u"الملف جاهز. احفظ نسخة منه حيث تريد، أو افتح المجلد الذي يحويه."_qs);
    const QString message = request.text.isEmpty() ? ready : request.text + u"\n\n"_qs + ready;
    auto asked = VConfirmDialog::show(window, message, request.subject, options);
    // The window can be destroyed while the answer is awaited. The QPointer then turns null, so
    // the picker gets null rather than a dangling pointer.
    QPointer<QWidget> from(window);
    const bool save = co_await asked;
    if (!save)
        co_return;
    if (several) {
        const std::optional<QString> chosen = m_pickFolder(from.data());
        if (!chosen)
            co_return;
        const QDir target(*chosen);
        // Each copy keeps its file name: /tmp/a.pdf saved into /home/docs becomes
        // /home/docs/a.pdf. A failed copy throws and ends the loop, leaving the earlier copies in
        // place.
        for (const SharedFile &file : request.files)
            copyReplacing(file.path, target.filePath(QFileInfo(file.path).fileName()));
        co_return;
    }
    // The request is a coroutine parameter and lives in its frame, so this reference stays valid.
    const QString &path = request.files.front().path;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The file's own name is offered: the subject may be a title ("Contacts Export") with no
    // extension.
    const std::optional<QString> target = m_pick(from.data(), QDir(documents).filePath(QFileInfo(path).fileName()));
    if (!target)
        co_return;
    copyReplacing(path, *target);
}
