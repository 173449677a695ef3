#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <stdexcept>

class AppScope;

// What an export wrote.
struct ExportResult
{
    QString filePath;
    int count = 0;
};

// The export of the active products, and the empty template, as product CSV files in the data
// folder.
class ProductExportService
{
public:
    // The state error of an export with no active product; its text is the code the screen
    // turns into its own message.
    class NoProducts : public std::logic_error
    {
    public:
        NoProducts() : std::logic_error("no_products") {}
    };

    explicit ProductExportService(AppScope &scope);

    // Writes "products_export_" + milliseconds since the epoch + ".csv"; throws NoProducts,
    // writing nothing, when no product is active.
    QCoro::Task<ExportResult> exportToCsv();
    // Writes "products_import_template.csv", the header line alone; returns its path.
    QCoro::Task<QString> generateTemplate();

    // The export's clock in milliseconds since the epoch; tests set their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    static constexpr const char *templateFileName = "products_import_template.csv";

private:
    AppScope &m_scope;
    std::function<qint64()> m_clock;
};
