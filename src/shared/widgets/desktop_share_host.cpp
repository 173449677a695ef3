/*
 * Shares a file on the desktop by saving a copy where the user chooses, then offers to open the
 * folder. share() runs the steps in order: picker, copy, question. Cancelling the picker ends it
 * without a copy, and a failed copy throws to whoever awaits the task.
 */
#include "shared/widgets/desktop_share_host.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace {

// The suffix only matters for types not matched above: "txt" gives "*.txt", and no suffix gives an
// empty filter.
QString filterFor(const QString &mimeType, const QString &suffix)
{
    if (mimeType == u"text/csv")
        return QStringLiteral("CSV (*.csv)");
    if (mimeType == u"application/pdf")
        return QStringLiteral("PDF (*.pdf)");
    if (mimeType.contains(u"spreadsheetml"))
        return QStringLiteral("Excel (*.xlsx)");
    return suffix.isEmpty() ? QString() : QStringLiteral("*.") + suffix;
}

std::optional<QString> platformPicker(QWidget *context, const QString &subject, const QString &suggested,
                                      const QString &filter)
{
    const QString chosen = QFileDialog::getSaveFileName(context, subject, suggested, filter);
    // The dialog returns an empty string when cancelled, which becomes nullopt here.
    return chosen.isEmpty() ? std::nullopt : std::optional(chosen);
}

} // namespace

DesktopShareHost::DesktopShareHost(QWidget *context) : m_context(context), m_pick(&platformPicker) {}

void DesktopShareHost::copyReplacing(const QString &from, const QString &to)
{
    // Saving a file onto itself must stop here, or the removal below would delete the source
    // before it is copied. A target that does not exist yet has an empty canonical path and so
    // differs from an existing source.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return;
    // QFile::copy does not overwrite, so an existing target has to go first.
    if (QFile::exists(to) && !QFile::remove(to))
        throw std::runtime_error(QStringLiteral("%1 could not be replaced.").arg(to).toStdString());
    QFile source(from);
    if (!source.copy(to))
        throw std::runtime_error(
            QStringLiteral("The file could not be saved to %1: %2").arg(to, source.errorString()).toStdString());
}

// The parameters are taken by value because the coroutine can suspend at the question and outlive
// the caller's strings.
QCoro::Task<void> DesktopShareHost::share(QString path, QString mimeType, QString subject)
{
    const QFileInfo file(path);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(folder.isEmpty() ? QDir::homePath() : folder).filePath(file.fileName());
    // Without a view of its own the host speaks over the window the user works in.
    QPointer<QWidget> context = m_context ? m_context.data() : QApplication::activeWindow();
    const std::optional<QString> target = m_pick(context, subject, suggested, filterFor(mimeType, file.suffix()));
    if (!target)
        co_return;
    copyReplacing(path, *target);
    // The window may have closed while the picker was open, or there was none. The copy is made
    // either way; only the question needs a window.
    if (!context)
        co_return;
    VConfirmOptions options;
    options.confirmLabel = ResponsiveContext::localized(context, u"Show in folder"_qs, u"عرض في المجلد"_qs);
    options.cancelLabel = ResponsiveContext::localized(context, u"Close"_qs, u"إغلاق"_qs);
    options.dsIcon = VIcons::check;
    QCoro::Task<bool> asked = VConfirmDialog::show(
        context, QDir::toNativeSeparators(*target),
        ResponsiveContext::localized(context, u"File saved"_qs, u"تم حفظ الملف"_qs), options);
    const bool show = co_await asked;
    // After the wait only the local target path is used, not the window or the host's members.
    if (show)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(*target).absolutePath()));
}
