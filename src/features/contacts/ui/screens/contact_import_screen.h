#pragma once

#include "features/contacts/data/contact_import_service.h"
#include "shared/widgets/file_page.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class AppScope;
class ContactExportService;
class QProgressBar;
class VButton;
class VText;

// "Import Contacts": three steps (fetch the template, fill it, upload it), then how many
// contacts were made and which rows failed and why.
class ContactImportScreen : public FilePage
{
    Q_OBJECT

public:
    // The errors listed; the rest are counted on a last line.
    static constexpr int listedErrors = ContactImportService::keptErrors;

    explicit ContactImportScreen(AppScope &scope, QWidget *parent = nullptr);

    // How a file is chosen: its path, or nothing when the user cancels. By default the
    // platform's open dialog for one CSV file.
    using FilePicker = std::function<std::optional<QString>(QWidget *parent)>;
    void setFilePicker(FilePicker picker) { m_pick = std::move(picker); }

    bool isImporting() const { return m_importing; }
    double progress() const { return m_progress; }
    const std::optional<ContactImportResult> &result() const { return m_result; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<void> pickAndImport();
    QCoro::Task<void> downloadTemplate();

    VButton *templateButton() const { return m_template; }
    VButton *importButton() const { return m_import; }
    QWidget *progressBox() const { return m_progressBox; }
    VText *progressText() const { return m_progressText; }
    QWidget *errorPanel() const { return m_errorPanel; }
    VText *errorText() const { return m_errorText; }
    QWidget *importedPanel() const { return m_importedPanel; }
    VText *importedText() const { return m_importedText; }
    QWidget *failedPanel() const { return m_failedPanel; }
    VText *failedText() const { return m_failedText; }
    QWidget *errorList() const { return m_errorList; }
    // The lines of the error list, as shown.
    QStringList errorLines() const;

private:
    QWidget *step(const QString &number, const QString &title, QWidget *body, QWidget *parent);
    void refresh();
    void showProgress();
    void showErrors();

    ContactImportService &m_service;
    ContactExportService &m_export;
    FilePicker m_pick;
    bool m_importing = false;
    bool m_makingTemplate = false;
    double m_progress = 0;
    std::optional<ContactImportResult> m_result;
    std::optional<QString> m_error;

    VButton *m_template;
    VButton *m_import;
    QWidget *m_progressBox;
    QProgressBar *m_progressBar;
    VText *m_progressText;
    Panel *m_errorPanel;
    VText *m_errorText;
    Panel *m_importedPanel;
    VText *m_importedText;
    Panel *m_failedPanel;
    VText *m_failedText;
    Panel *m_errorList;
};
