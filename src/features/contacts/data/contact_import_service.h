#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
struct ContactFields;

// One row that did not become a contact: its number counted with the header as 1, and why.
struct ContactImportError
{
    int row = 0;
    QString message;

    bool operator==(const ContactImportError &) const = default;
};

struct ContactImportResult
{
    int imported = 0;
    // Every row that failed; errors holds the first of them.
    int failed = 0;
    std::vector<ContactImportError> errors;
};

// Reads a contact CSV file (the export's or the template's columns; any after the eighth are
// ignored) and creates one contact per valid row through the contact register, so each is
// queued for the server like any other.
class ContactImportService
{
public:
    static constexpr int columnCount = 8;
    // The failed rows kept to be shown; a file of bad rows of any size keeps no more.
    static constexpr int keptErrors = 20;

    explicit ContactImportService(AppScope &scope) : m_scope(scope) {}

    // progress gets (i + 1) / n after the i-th of n data rows, whatever became of it. A file that
    // cannot be read (missing, not UTF-8, a quote never closed) throws before any row is taken;
    // a bad row is listed and the rest still imported. A row whose name and phone (or lack of
    // one) a contact already had when the import began is refused, so importing a file again
    // makes only the contacts it did not make.
    QCoro::Task<ContactImportResult> importFromCsv(QString path, std::function<void(double)> progress = {});

    // The contact of one data row (cells as read), or the message of its error.
    static std::optional<ContactFields> readRow(const QStringList &cells, QString &error);
    // A role cell: "1", "true" or "yes" in any case with blanks around it, or any number that is
    // exactly 1 ("1.0", "01"); everything else, an empty cell included, is false.
    static bool toBool(const QString &cell);

private:
    AppScope &m_scope;
};
