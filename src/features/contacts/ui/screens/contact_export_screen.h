/*
 * Exports the contacts to CSV and keeps the outcome of the last run for callers to read.
 * exportNow() sets the result or the error, shareResult() passes on the file of that result, and
 * downloadTemplate() works apart from both.
 */
#pragma once

#include "features/contacts/data/contact_export_service.h"
#include "shared/widgets/file_page.h"

#include <QCoroTask>

#include <optional>

class AppScope;
class VButton;
class VText;

// "Export Contacts": the register as a CSV file, and the import template; a file written is
// handed on through the scope's ShareService.
class ContactExportScreen : public FilePage
{
    Q_OBJECT

public:
    explicit ContactExportScreen(AppScope &scope, QWidget *parent = nullptr);

    bool isExporting() const { return m_exporting; }
    const std::optional<ContactExportResult> &result() const { return m_result; }
    const std::optional<QString> &error() const { return m_error; }

    QCoro::Task<void> exportNow();
    QCoro::Task<void> downloadTemplate();
    QCoro::Task<void> shareResult();

    VButton *templateButton() const { return m_template; }
    VButton *exportButton() const { return m_export; }
    VButton *shareButton() const { return m_share; }
    VText *errorText() const { return m_errorText; }
    VText *doneText() const { return m_doneText; }
    QWidget *errorPanel() const { return m_errorPanel; }
    QWidget *resultBox() const { return m_resultBox; }

private:
    void refresh();

    // Referred to, not owned: the service must outlive the page.
    ContactExportService &m_service;
    bool m_exporting = false;
    bool m_makingTemplate = false;
    std::optional<ContactExportResult> m_result;
    std::optional<QString> m_error;
    // These pointers have no initial value here; the constructor sets them all before its first
    // refresh().
    VButton *m_template;
    VButton *m_export;
    VButton *m_share;
    Panel *m_errorPanel;
    VText *m_errorText;
    QWidget *m_resultBox;
    VText *m_doneText;
};
