/*
 * Registers the export sheet scenes and three PDF documents, all fed from one made-up customer and
 * a generated ledger. The screen scenes work in two steps: contactsBehind builds the contacts page
 * and leaves the scope and language on the window as properties, then openSheet reads them back
 * and opens the sheet over it. The documents need no window and go from the generated rows through
 * layOut straight to PDF bytes. Both paths compute the summary from the rows they show, so totals
 * and lines agree.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "features/contacts/data/contact_statement_export_service.h"
#include "features/contacts/data/contact_statement_types.h"
#include "features/contacts/data/statement_pdf_document.h"
#include "features/contacts/ui/widgets/contact_export_sheet.h"
#include "features/pos/data/a4_printer_service.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include <iterator>

namespace {

// Handling one event can post further ones, so the queue is run several times over. This is a
// count of passes, not a wait: a timer due later may not have fired when it returns.
void settleEvents()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

DateTime day(int month, int dayOfMonth)
{
    return DateTime::fromMSecs(QDateTime(QDate(2026, month, dayOfMonth), QTime(11, 30)).toMSecsSinceEpoch());
}

Contact customer(bool arabic)
{
    Contact c;
    c.id = u"2d8b6f0e-3c1a-4f57-9e2b-7a5d1c4e8f90"_qs;
    c.name = arabic ? u"مؤسسة النور للتجارة"_qs : u"Al Noor Trading Est."_qs;
    c.phone = u"+966 55 214 7730"_qs;
    c.email = u"accounts@alnoor.example"_qs;
    c.taxNumber = u"310122393500003"_qs;
    c.address = arabic ? u"شارع الملك فهد، الرياض"_qs : u"King Fahd Road, Riyadh"_qs;
    c.isCustomer = true;
    return c;
}

struct Movement
{
    const char16_t *english;
    const char16_t *arabic;
    const char16_t *type;
    double debit, credit;
};

// A customer's quarter: sales on account, receipts against them, a return now and then.
std::vector<StatementEntry> statement(bool arabic, int count)
{
    static const Movement movements[] = {
        {u"Sale on account, invoice 1042", u"مبيعات آجلة، فاتورة 1042", u"POS_RV", 1840.5, 0},
        {u"Cash received at the counter", u"قبض نقدي من العميل", u"RV", 0, 1000},
        {u"Sale on account: twelve cartons of olive oil and rice for the Ramadan order, delivered in two trips",
         u"مبيعات آجلة: اثنا عشر كرتون زيت زيتون وأرز لطلبية رمضان، سُلّمت على دفعتين", u"POS_RV", 3275.25, 0},
        {u"Goods returned, damaged tins", u"مرتجع بضاعة، علب تالفة", u"SALES_RETURN", 0, 212.75},
        {u"Bank transfer received", u"حوالة بنكية واردة", u"RV", 0, 2500},
        {u"Opening balance adjustment", u"تسوية رصيد افتتاحي", u"JV", 430, 0},
    };
    std::vector<StatementEntry> rows;
    double balance = 0;
    for (int i = 0; i < count; ++i) {
        // The six movements repeat in order, so any count works; row 6 is the opening sale again.
        const Movement &m = movements[size_t(i) % std::size(movements)];
        // Debits raise what the customer owes and credits lower it: 1840.5, then 840.5 after the
        // receipt, then 4115.75. A full cycle of six adds 1833.
        balance += m.debit - m.credit;
        // Rows fall three days apart in months treated as 28 days long, so no date can be invalid:
        // row 9 is 28 January, row 10 is 3 February. The number takes the type up to its first
        // underscore, giving POS-1200 for row 0 and SALES-1203 for row 3.
        rows.push_back({day(1 + (i * 3 / 28) % 12, 1 + (i * 3) % 28),
                        u"%1-%2"_qs.arg(QString::fromUtf16(m.type).section(u'_', 0, 0)).arg(1200 + i),
                        QString::fromUtf16(arabic ? m.arabic : m.english),
                        m.debit,
                        m.credit,
                        balance,
                        QString::fromUtf16(m.type),
                        {},
                        {},
                        {}});
    }
    return rows;
}

// Adds up the rows rather than reading the last running balance, so an empty list gives no special
// case. For twelve rows the difference comes to 3666, the same as the last row's balance.
ContactBalanceSummary summaryOf(const std::vector<StatementEntry> &rows)
{
    ContactBalanceSummary summary;
    for (const StatementEntry &row : rows) {
        summary.totalDebit += row.debit;
        summary.totalCredit += row.credit;
    }
    summary.balance = summary.totalDebit - summary.totalCredit;
    return summary;
}

StatementPeriod period()
{
    return {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(0, 0))};
}

QByteArray statementPdf(const QString &language, int count, bool onePage)
{
    const bool arabic = language == u"ar";
    const A4PrinterService::FontFiles files = ContactStatementExportService::faces();
    // Family names are collected from the two regular faces, Latin first. The bold files are
    // loaded as well, but their returned names are dropped.
    QStringList families;
    for (const QString &file : {files.latinRegular, files.arabicRegular})
        families << A4PrinterService::loadFontFile(file);
    A4PrinterService::loadFontFile(files.latinBold);
    A4PrinterService::loadFontFile(files.arabicBold);
    const std::vector<StatementEntry> rows = statement(arabic, count);
    StatementPdfDocument::Input input{summaryOf(rows), customer(arabic), period(), rows,
                                      onePage,         arabic,           families, QDate(2026, 4, 2)};
    return StatementPdfDocument::layOut(input).toPdf();
}

QWidget *contactsBehind(SceneContext &context)
{
    QWidget *window = shellAt(context, QStringLiteral("/contacts"));
    // The opening step receives nothing but the widget, so the scope travels as an untyped
    // pointer. It is borrowed, and must still be alive when openSheet runs.
    window->setProperty("sceneScope", QVariant::fromValue<void *>(&context.scope));
    window->setProperty("sceneArabic", context.language == u"ar");
    return window;
}

void openSheet(QWidget &window, bool onePage)
{
    settleEvents();
    // Works for a window prepared by contactsBehind; without its property the pointer would be
    // null. The cast has to name the type that was stored, since a void pointer carries none.
    AppScope &scope = *static_cast<AppScope *>(window.property("sceneScope").value<void *>());
    const bool arabic = window.property("sceneArabic").toBool();
    const std::vector<StatementEntry> rows = statement(arabic, 12);
    ContactExportSheet *sheet =
        ContactExportSheet::open(&window, scope, summaryOf(rows), customer(arabic), period(), rows);
    if (onePage)
        sheet->onePageSwitch()->setChecked(true);
    settleEvents();
}

} // namespace

// The statement's export sheet over the contacts, and the statement it makes: several pages,
// and a long one fitted on a single page.
void registerContactExportScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("contact-export-sheet"), contactsBehind, [](QWidget &w) { openSheet(w, false); }});
    registry.add(
        {QStringLiteral("contact-export-sheet-one-page"), contactsBehind, [](QWidget &w) { openSheet(w, true); }});
    // The three documents differ in row count and the onePage flag alone: 70 rows without it, 60
    // with it, 8 without it.
    registry.addDocument(
        {u"statement_pages"_qs, [](const QString &language) { return statementPdf(language, 70, false); }});
    registry.addDocument(
        {u"statement_one_page"_qs, [](const QString &language) { return statementPdf(language, 60, true); }});
    registry.addDocument(
        {u"statement_short"_qs, [](const QString &language) { return statementPdf(language, 8, false); }});
}
