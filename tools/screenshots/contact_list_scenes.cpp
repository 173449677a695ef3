/*
 * Registers scenes for the contact list and for its CSV export and import. List scenes seed a
 * fixed register, optionally adjust a service in the scope, and then open the route, so the page
 * is built with data and settings in place. Export and import scenes have a second step that
 * starts the job on the screen and pumps events until it reports a result or an error. What the
 * setup step knows and the second step needs, such as the sample file's path, is carried as a
 * property of the shell.
 */
#include "scene_registry.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/contacts/providers/contact_type_filter.h"
#include "features/contacts/ui/screens/contact_import_screen.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_button.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace {

// Pumps events until the condition holds or 20 seconds have passed, then ten more passes so that
// changes made by the last events can be handled too. The caller isn't told which of the two ended
// the wait; a job that hangs still gets its scene, in whatever state it has reached.
void settleUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Plain C strings, so the table needs no construction at startup. The names hold Arabic and must
// be read as UTF-8; a null phone means the contact has none.
struct Person
{
    const char *id;
    const char *en;
    const char *ar;
    const char *phone;
    bool customer, supplier, employee;
    double balance;
};

// A shop's register: customers who owe, suppliers it owes, staff, someone in two roles and one
// cash customer of the system's own.
const Person people[] = {
    {"cl-huda", "Huda Karim", "هدى كريم", "0551 234 567", true, false, false, 1250.5},
    {"cl-omar", "Omar Haddad", "عمر حداد", "0502 765 432", true, false, false, 0},
    {"cl-valley", "Green Valley Dairy", "مزارع الوادي الأخضر للألبان", "011 466 2100", false, true, false, -18420.75},
    {"cl-oud", "Oud House Trading Est.", "مؤسسة بيت العود التجارية", "012 655 0099", true, true, false, 320},
    {"cl-sara", "Sara Al-Mutairi", "سارة المطيري", "0533 118 220", false, false, true, -1500},
    {"cl-nasser", "Nasser Bakery", "مخبز ناصر", nullptr, true, false, false, 86.25},
    {"cl-faisal", "Faisal Logistics", "فيصل للخدمات اللوجستية", "+966 13 880 4411", false, true, false, 0},
    {"cl-cash", "Cash Customer", "عميل نقدي", nullptr, true, false, false, 0},
};

void seedRegister(AppScope &scope, const QString &language)
{
    // All eight people go in within one transaction. The language is captured by value, so the
    // task doesn't depend on the caller's string.
    auto seeded = scope.appDatabase().transaction([language](SqlConnection &c) {
        for (const Person &p : people) {
            ContactsCompanion row = ContactsCompanion::insert(
                QString::fromLatin1(p.id), QString::fromUtf8(language == u"ar" ? p.ar : p.en));
            // The null test comes first so that a missing phone is stored as no value instead of
            // an empty string, as for cl-nasser and cl-cash.
            row.phone = p.phone ? std::optional(QString::fromUtf8(p.phone)) : std::nullopt;
            row.isCustomer = p.customer;
            row.isSupplier = p.supplier;
            row.isEmployee = p.employee;
            row.balance = p.balance;
            row.synced = true;
            c.insert(row);
        }
    });
    QCoro::waitFor(seeded);
    // Announced after the transaction has been waited for, so whoever reacts to the change finds
    // the rows already there.
    scope.appDatabase().markTablesChanged({u"contacts"_qs});
}

// The order inside matters: seed, then the adjustment, then the page. The adjustment is copied
// into the scene because it runs long after this call has returned, and it is tested first because
// the default is an empty function, which would throw if called.
Scene listScene(const char *name, std::function<void(AppScope &)> before = {})
{
    return {QString::fromLatin1(name), [before](SceneContext &context) {
                seedRegister(context.scope, context.language);
                if (before)
                    before(context.scope);
                return shellAt(context, u"/contacts"_qs);
            }};
}

// A file a shop might bring back: most rows good, some with the mistakes the import lists.
QString sampleFile(AppScope &scope)
{
    const QString path = scope.dataDir() + u"/people.csv"_qs;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Starts with the UTF-8 byte order mark, followed by a header of eight columns. Of the 28
        // data rows, two are filled in properly, one has an empty name, one stops after two
        // columns, and 24 have nothing but spaces for a name. The quotes around the second address
        // keep its comma from splitting the field.
        QByteArray bytes = "\xEF\xBB\xBF"
                           "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),Is Employee (1/0),Tax Number";
        bytes += "\r\nRana Salem,0551 000 111,rana@mail.test,Olaya St.,1,0,0,";
        bytes += "\r\nAl Noor Supplies,011 400 2200,,\"Industrial Area, Riyadh\",0,1,0,300112233400003";
        bytes += "\r\n,0500 000 000,,,1,0,0,";
        bytes += "\r\nKhalid,0502";
        for (int i = 0; i < 24; ++i)
            bytes += "\r\n   ,,,,1,0,0,";
        // The file is closed when this function returns, which flushes the bytes before the import
        // reads them. If it couldn't be opened, the path is returned all the same.
        file.write(bytes);
    }
    return path;
}

} // namespace

// The register in each view mode, filtered by a role, and empty; the CSV export and import, the
// import with the errors of a file.
void registerContactListScenes(SceneRegistry &registry)
{
    registry.add(listScene("contact-list"));
    registry.add(listScene("contact-list-grid", [](AppScope &scope) {
        scope.service<ListViewModeStore>().setMode(u"contacts"_qs, ListViewMode::grid2);
    }));
    registry.add(listScene("contact-list-compact", [](AppScope &scope) {
        scope.service<ListViewModeStore>().setMode(u"contacts"_qs, ListViewMode::compact);
    }));
    registry.add(listScene("contact-list-suppliers",
                           [](AppScope &scope) { scope.service<ContactTypeFilter>().setType(u"supplier"_qs); }));
    // Goes to the route directly instead of through listScene, which would seed the register.
    registry.add({u"contact-list-empty"_qs, [](SceneContext &context) { return shellAt(context, u"/contacts"_qs); }});
    registry.add({u"contact-export"_qs, [](SceneContext &context) {
                      seedRegister(context.scope, context.language);
                      return shellAt(context, u"/contacts/export"_qs);
                  }});
    registry.add({u"contact-export-result"_qs,
                  [](SceneContext &context) {
                      seedRegister(context.scope, context.language);
                      return shellAt(context, u"/contacts/export"_qs);
                  },
                  [](QWidget &shell) {
                      auto *screen = shell.findChild<ContactExportScreen *>();
                      (void)screen->exportNow();
                      // Not exporting is also true before the job starts, so the condition asks
                      // for a result or an error as well.
                      settleUntil([&] { return !screen->isExporting() && (screen->result() || screen->error()); });
                  }});
    // The same steps as the scene above without the seeding, so the export runs on a register this
    // scene has put nothing in. Either outcome, result or error, ends the wait.
    registry.add({u"contact-export-empty"_qs,
                  [](SceneContext &context) { return shellAt(context, u"/contacts/export"_qs); },
                  [](QWidget &shell) {
                      auto *screen = shell.findChild<ContactExportScreen *>();
                      (void)screen->exportNow();
                      settleUntil([&] { return !screen->isExporting() && (screen->result() || screen->error()); });
                  }});
    registry.add({u"contact-import"_qs, [](SceneContext &context) { return shellAt(context, u"/contacts/import"_qs); }});
    registry.add({u"contact-import-result"_qs,
                  [](SceneContext &context) {
                      QWidget *shell = shellAt(context, u"/contacts/import"_qs);
                      // The file is written during setup, where the scope and its data directory
                      // are at hand; the second step gets the shell alone and reads the path back
                      // from it.
                      shell->setProperty("sampleFile", sampleFile(context.scope));
                      return shell;
                  },
                  [](QWidget &shell) {
                      auto *screen = shell.findChild<ContactImportScreen *>();
                      const QString path = shell.property("sampleFile").toString();
                      // Replaces the file dialog, which would wait for a user, with a picker that
                      // answers at once. The path is captured by value because the screen keeps
                      // the function. It must be set before pickAndImport is called.
                      screen->setFilePicker([path](QWidget *) { return std::optional<QString>(path); });
                      (void)screen->pickAndImport();
                      settleUntil([&] { return !screen->isImporting() && (screen->result() || screen->error()); });
                  }});
}
