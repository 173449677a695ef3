#include "features/contacts/data/contact_import_service.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/csv_text.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/contacts/data/contact_repository.h"

#include <QSet>

namespace {

// A contact as the import tells it from another: its name and phone as stored, no phone as an
// empty one.
QString contactImportKey(const QString &name, const QString &phone)
{
    return name + QChar(u'\n') + phone;
}

QSet<QString> contactImportKeys(SqlConnection &c)
{
    QSet<QString> keys;
    c.forEachRow(QStringLiteral("SELECT name, phone FROM contacts"), {},
                 [&](const SqlRow &r) { keys.insert(contactImportKey(r.text(u"name"), r.text(u"phone"))); });
    return keys;
}

QString cell(const QStringList &cells, int index)
{
    return index < cells.size() ? cells.at(index) : QString();
}

// Line ends inside a quoted cell read as LF, whichever the file used.
std::optional<QString> optionalText(const QStringList &cells, int index)
{
    QString text = cell(cells, index).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

bool ContactImportService::toBool(const QString &cell)
{
    const QString text = cell.trimmed().toLower();
    if (text == u"1" || text == u"true" || text == u"yes")
        return true;
    // A file written by another program may carry the flag as a number of its own form.
    if (text.startsWith(u"0x")) {
        bool ok = false;
        return text.mid(2).toLongLong(&ok, 16) == 1 && ok;
    }
    const std::optional<double> number = NumberText::read(text);
    return number && *number == 1.0;
}

std::optional<ContactFields> ContactImportService::readRow(const QStringList &cells, QString &error)
{
    if (cells.size() < columnCount) {
        error = QStringLiteral("Row has %1 columns, expected %2").arg(cells.size()).arg(columnCount);
        return std::nullopt;
    }
    ContactFields fields;
    fields.name = cell(cells, 0).trimmed();
    if (fields.name.isEmpty()) {
        error = QStringLiteral("Name is required");
        return std::nullopt;
    }
    fields.isCustomer = toBool(cell(cells, 4));
    fields.isSupplier = toBool(cell(cells, 5));
    fields.isEmployee = toBool(cell(cells, 6));
    // A row that names no role is a customer.
    if (!fields.isCustomer && !fields.isSupplier && !fields.isEmployee)
        fields.isCustomer = true;
    fields.phone = optionalText(cells, 1);
    fields.email = optionalText(cells, 2);
    fields.address = optionalText(cells, 3);
    fields.taxNumber = optionalText(cells, 7);
    return fields;
}

QCoro::Task<ContactImportResult> ContactImportService::importFromCsv(QString path,
                                                                     std::function<void(double)> progress)
{
    CsvText::FileLines lines(path);
    ContactImportResult result;
    if (lines.count() < 2)
        co_return result;
    lines.next();

    auto read = m_scope.appDatabase().run([](SqlConnection &c) { return contactImportKeys(c); });
    const QSet<QString> existing = co_await read;
    ContactRepository &contacts = m_scope.service<ContactRepository>();
    const size_t total = size_t(lines.count()) - 1;
    for (size_t k = 1; k <= total; ++k) {
        const int row = int(k) + 1;
        QString error;
        bool failed = true;
        const std::optional<ContactFields> fields = readRow(lines.next().value_or(QStringList()), error);
        // A contact the register held before this import is not made again: a file imported once
        // more after an import that stopped part-way makes only what that one did not.
        if (fields && existing.contains(contactImportKey(fields->name, fields->phone.value_or(QString())))) {
            error = QStringLiteral("A contact with this name and phone already exists");
        } else if (fields) {
            try {
                auto created = contacts.create(*fields);
                co_await created;
                ++result.imported;
                failed = false;
            } catch (...) {
                error = currentError();
            }
        }
        if (failed) {
            if (result.errors.size() < size_t(keptErrors))
                result.errors.push_back({row, error});
            ++result.failed;
        }
        if (progress)
            progress(double(k) / double(total));
    }
    co_return result;
}
