#pragma once

#include "features/products/data/product_export_service.h"
#include "features/products/ui/screens/product_file_page.h"

#include <QCoroTask>

#include <optional>

class AppScope;
class VButton;
class VText;

// "Export Products": writes the active products to a CSV file in the data folder and shows
// where it went, with the count and a way to reach the file.
class ProductExportScreen : public ProductFilePage
{
    Q_OBJECT

public:
    explicit ProductExportScreen(AppScope &scope, QWidget *parent = nullptr);

    void setShareAction(FileAction action) { m_share = std::move(action); }

    bool isExporting() const { return m_exporting; }
    const std::optional<ExportResult> &result() const { return m_result; }
    // "no_products" or the failure's text.
    const std::optional<QString> &error() const { return m_error; }

private:
    QCoro::Task<void> exportNow();
    void refresh();

    ProductExportService &m_service;
    FileAction m_share = &ProductFilePage::showInFolder;
    bool m_exporting = false;
    std::optional<ExportResult> m_result;
    std::optional<QString> m_error;

    VButton *m_export;
    Panel *m_errorPanel;
    VText *m_errorText;
    QWidget *m_resultBox;
    VText *m_count;
    VText *m_path;
};
