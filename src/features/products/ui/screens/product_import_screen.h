#pragma once

#include "features/products/data/product_import_service.h"
#include "features/products/ui/screens/product_file_page.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class AppScope;
class ProductExportService;
class QProgressBar;
class VButton;
class VCard;
class VIcon;
class VText;

// "Import Products": the user fetches the template, chooses a CSV file and imports it, watching
// the progress, then reads how many products were made and what was wrong with the rest.
class ProductImportScreen : public ProductFilePage
{
    Q_OBJECT

public:
    // The errors listed; the rest are counted on a last line.
    static constexpr int listedErrors = ProductImportService::keptErrors;

    explicit ProductImportScreen(AppScope &scope, QWidget *parent = nullptr);

    // How a file is chosen: its path, or nothing when the user cancels. By default the
    // platform's open dialog for one CSV file.
    using FilePicker = std::function<std::optional<QString>(QWidget *parent)>;
    void setFilePicker(FilePicker picker) { m_pick = std::move(picker); }
    void setShareAction(FileAction action) { m_share = std::move(action); }

    // The text shown for an error's message: its code's text, or the message itself.
    static QString messageText(const QWidget *context, const QString &message);

    const std::optional<QString> &filePath() const { return m_path; }
    bool isImporting() const { return m_importing; }
    double progress() const { return m_progress; }
    const std::optional<ImportResult> &result() const { return m_result; }
    const std::optional<QString> &error() const { return m_error; }

private:
    void chooseFile();
    QCoro::Task<void> importNow();
    QCoro::Task<void> makeTemplate();
    void refresh();
    void showResult();

    ProductImportService &m_service;
    ProductExportService &m_export;
    FilePicker m_pick;
    FileAction m_share = &ProductFilePage::showInFolder;
    std::optional<QString> m_path;
    std::optional<QString> m_fileName;
    bool m_importing = false;
    double m_progress = 0;
    std::optional<ImportResult> m_result;
    std::optional<QString> m_error;

    VCard *m_fileArea;
    VIcon *m_fileIcon;
    VText *m_fileTitle;
    VText *m_fileLabel;
    VButton *m_import;
    QWidget *m_progressBox;
    QProgressBar *m_progressBar;
    VText *m_progressText;
    Panel *m_errorPanel;
    VText *m_errorText;
    VCard *m_resultCard;
    VText *m_importedFigure;
    QWidget *m_errorFigure;
    VText *m_errorCountText;
    Panel *m_errorsPanel;
    QWidget *m_errorRows = nullptr;
};
