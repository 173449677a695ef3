/*
 * Writes contacts, or a blank import template, as CSV files in the app's data folder and passes
 * files on to be shared. An export reads and encodes the rows inside the database call, then makes
 * the folder and saves the bytes. Both files take their column titles from header(), so their
 * columns agree.
 */
#include "features/contacts/data/contact_export_service.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/csv_text.h"
#include "core/utils/number_text.h"
#include "core/utils/share_service.h"

#include <QDateTime>
#include <QDir>

namespace {

QString documentsFolder(AppScope &scope)
{
    const QString dir = scope.dataDir();
    // mkpath also succeeds when the folder already exists, so this throws only when it cannot be
    // made.
    if (!QDir().mkpath(dir))
        throw std::runtime_error(QStringLiteral("The folder %1 could not be made.").arg(dir).toStdString());
    return dir;
}

QString flag(bool set)
{
    return set ? QStringLiteral("1") : QStringLiteral("0");
}

struct Written
{
    QByteArray bytes;
    int count = 0;
};

} // namespace

const QStringList &ContactExportService::header()
{
    // The order is fixed by two users: exportToCsv() fills its cells in this order, and the
    // template takes the first templateColumns of them.
    static const QStringList cells{
        QStringLiteral("Name"),
        QStringLiteral("Phone"),
        QStringLiteral("Email"),
        QStringLiteral("Address"),
        QStringLiteral("Is Customer (1/0)"),
        QStringLiteral("Is Supplier (1/0)"),
        QStringLiteral("Is Employee (1/0)"),
        QStringLiteral("Tax Number"),
        QStringLiteral("Balance"),
    };
    return cells;
}

ContactExportService::ContactExportService(AppScope &scope)
    : m_scope(scope), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

QCoro::Task<ContactExportResult> ContactExportService::exportToCsv()
{
    auto built = m_scope.appDatabase().run([](SqlConnection &c) {
        // Every contact, system ones included, in the stored text's own order.
        const std::vector<Contact> contacts = c.select<ContactsTable>({}, {}, QStringLiteral("name"));
        // Thrown before anything is encoded, so an empty table leaves no file with only a header.
        if (contacts.empty())
            throw NoContacts();
        std::vector<QStringList> lines;
        lines.reserve(contacts.size() + 1);
        lines.push_back(header());
        // Each line must have as many cells as header(), in the same order. Missing optional
        // values become empty cells to keep later ones in their columns.
        for (const Contact &k : contacts)
            lines.push_back({k.name, k.phone.value_or(QString()), k.email.value_or(QString()),
                             k.address.value_or(QString()), flag(k.isCustomer), flag(k.isSupplier),
                             flag(k.isEmployee), k.taxNumber.value_or(QString()), NumberText::write(k.balance)});
        // The count is taken from the contacts, not the lines, which hold one more for the header.
        return Written{CsvText::write(lines), int(contacts.size())};
    });
    const Written written = co_await built;
    // The millisecond time in the name keeps later exports from replacing earlier ones.
    const QString path = documentsFolder(m_scope) + QStringLiteral("/contacts_export_") + QString::number(m_clock()) +
                         QStringLiteral(".csv");
    CsvText::saveFile(path, written.bytes);
    co_return ContactExportResult{path, written.count};
}

QCoro::Task<QString> ContactExportService::generateTemplate()
{
    // The name is fixed, so each call targets the same path.
    const QString path = documentsFolder(m_scope) + QLatin1Char('/') + QString::fromLatin1(templateFileName);
    CsvText::saveFile(path, CsvText::write({header().mid(0, templateColumns)}));
    co_return path;
}

QCoro::Task<void> ContactExportService::shareFile(QString path, QString subject)
{
    auto shared = m_scope.service<ShareService>().share(path, csvMimeType, subject);
    co_await shared;
}
