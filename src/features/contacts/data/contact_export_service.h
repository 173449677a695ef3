#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class AppScope;

// What an export wrote.
struct ContactExportResult
{
    QString filePath;
    int count = 0;
};

// The contact register as a CSV file in the documents folder, and the empty template to fill in
// for an import.
class ContactExportService
{
public:
    // The state error of an export of an empty register; its text is the code the screen turns
    // into its own message.
    class NoContacts : public std::logic_error
    {
    public:
        NoContacts() : std::logic_error("no_contacts") {}
    };

    static constexpr const char *templateFileName = "contacts_import_template.csv";
    static inline const QString csvMimeType = QStringLiteral("text/csv");
    // The nine header texts of an export; the template holds the first eight.
    static const QStringList &header();
    static constexpr int templateColumns = 8;

    explicit ContactExportService(AppScope &scope);

    // Writes "contacts_export_" + milliseconds since the epoch + ".csv" with every contact by
    // name; throws NoContacts, writing nothing, when the register is empty.
    QCoro::Task<ContactExportResult> exportToCsv();
    // Writes the template (the header line alone), replacing the last one; returns its path.
    QCoro::Task<QString> generateTemplate();
    // Hands the file to the scope's ShareService under its subject: "Contacts Export" for an
    // export, the name the screen gives the template for it. Throws NoShareHost when it has no
    // host, or what the host throws.
    QCoro::Task<void> shareFile(QString path, QString subject = QStringLiteral("Contacts Export"));

    // The export's clock in milliseconds since the epoch; tests set their own.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

private:
    AppScope &m_scope;
    std::function<qint64()> m_clock;
};
