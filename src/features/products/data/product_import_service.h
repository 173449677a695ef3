#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
struct NewProduct;

// One problem of one line: the line's number counted with the header as 1, the header text of
// the failing column ("-" for the whole line), and a message code ("required",
// "invalid_number", "invalid_discount_type", "already_exists") or an English text.
struct ImportError
{
    int row = 0;
    QString field;
    QString message;

    bool operator==(const ImportError &) const = default;
};

struct ImportResult
{
    int imported = 0;
    // Every problem found; errors holds the first of them.
    int errorCount = 0;
    std::vector<ImportError> errors;
};

// Reads a product CSV file and creates one product per valid line through the product
// repository, with the categories, brands and units it names that the catalogue lacks.
class ProductImportService
{
public:
    // The problems kept to be shown; a file of bad lines of any size keeps no more.
    static constexpr int keptErrors = 50;

    explicit ProductImportService(AppScope &scope) : m_scope(scope) {}

    // progress gets k / N after the k-th of N data lines. A file that cannot be read (missing,
    // not UTF-8, a quote never closed) throws before any line is taken; a category, brand or unit
    // that cannot be created ends the import by throwing, and what was created before stays,
    // queued. A line whose code an active product already had when the import began is refused
    // as "already_exists", so importing a file again makes only the products it did not make.
    QCoro::Task<ImportResult> importFromCsv(QString path, std::function<void(double)> progress = {});

    // The product a data line describes, or its problems; cells as the file holds them. The
    // product's category, brand and unit are left for the caller to find.
    struct Checked
    {
        QString code, name, nameAr;
        double sellingPrice = 0, purchasePrice = 0, quantity = 0, tax = 0, discount = 0;
        QString discountType;
        QString category, brand, unit;
    };
    static std::optional<Checked> checkLine(const QStringList &cells, int row, std::vector<ImportError> &errors);

private:
    AppScope &m_scope;
};
