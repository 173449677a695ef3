// Renders named scenes of the interface to PNG files, in Arabic and English, at phone and
// desktop widths, in the light and the dark theme, for people to look at. Not a test: nothing
// is compared.
//
//   veltano_screenshots [--out DIR] [--list] [SCENE ...]
//
// Without scene names every scene is rendered. Files are named
// <scene>_<language>_<width>_<theme>.png; a printed document's pages <scene>_<language>-<page>.png.

#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/locale_notifier.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <memory>

namespace {

// Every area's scenes; a new area adds its call here.
void registerAllScenes(SceneRegistry &registry)
{
    registerStartRoadScenes(registry);
    registerShellScenes(registry);
    registerFilterScenes(registry);
    registerAuthScenes(registry);
    registerStartupErrorScenes(registry);
    registerProductListScenes(registry);
    registerProductFormScenes(registry);
    registerProductFileScenes(registry);
    registerCategoryScenes(registry);
    registerUnitScenes(registry);
    registerBrandScenes(registry);
    registerServiceItemScenes(registry);
    registerQuickEntryScenes(registry);
    registerQuickEditScenes(registry);
    registerQuickSheetScenes(registry);
    registerAccountScenes(registry);
    registerStatementScenes(registry);
    registerVoucherScenes(registry);
    registerJournalScenes(registry);
    registerQuickVoucherScenes(registry);
    registerCartScenes(registry);
    registerCheckoutScenes(registry);
    registerTillScenes(registry);
    registerReceiptScenes(registry);
    registerContactExportScenes(registry);
    registerContactListScenes(registry);
    registerContactFormScenes(registry);
    registerPrintDialogScenes(registry);
    registerPrintSettingsScenes(registry);
    registerOrderCardScenes(registry);
    registerOrderDetailScenes(registry);
    registerRefundScenes(registry);
    registerOrderListScenes(registry);
    registerOrderFilterScenes(registry);
    registerReturnListScenes(registry);
    registerStockTakeScenes(registry);
    registerReturnFormScenes(registry);
    registerContactDetailScenes(registry);
    registerContactStatementScenes(registry);
    registerStockScenes(registry);
    registerPurchaseInvoiceListScenes(registry);
    registerPurchaseOrderScenes(registry);
    registerPurchaseOrderEntryScenes(registry);
    registerPurchaseInvoiceScenes(registry);
    registerSupplierPaymentScenes(registry);
    registerReportScenes(registry);
    registerDashboardChartScenes(registry);
    registerDashboardScenes(registry);
    registerHrScenes(registry);
    registerHrPayrollScenes(registry);
    registerReconcileScenes(registry);
    registerFinanceScenes(registry);
    registerFinanceAssetScenes(registry);
    registerSettingsScenes(registry);
    registerSyncLogScenes(registry);
}

// The sizes for scenes whose own list is empty. Only the width goes into the file name, so two
// sizes of equal width in one scene would write to the same file.
const QSize phone(400, 860);
const QSize desktop(1280, 800);

// Handling one event often posts others, such as a layout request followed by a paint, hence
// several passes. It returns at once when the queue is empty, so work that takes time, like a
// database read, has to be awaited in the scene's prepare step.
void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Draws one scene once and returns whether the file was written. Every call has its own scope and
// data folder, so what a scene stores cannot show up in the next picture.
bool render(QApplication &app, const Scene &scene, const QString &language, Brightness brightness, QSize size,
            const QDir &out)
{
    // The order of these locals matters, as they are destroyed in reverse: the widget goes first,
    // then the scope it uses, then the folder that holds the scope's files.
    QTemporaryDir dataDir;
    AppScope scope(
        dataDir.path(),
        std::make_unique<SettingsPreferences>(QDir(dataDir.path()).filePath(QStringLiteral("preferences.ini"))),
        std::make_unique<MemorySecureStore>());
    // Language, direction and theme are set before the scene is built, because a builder may
    // already read texts and colours while it creates its widgets.
    AppLocalizations::setActive(language);
    QApplication::setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    AppTheme::apply(app, brightness);
    scope.localeNotifier().setLocale(language);

    SceneContext context{scope, language, brightness, size};
    // The builder hands over a bare pointer and this takes ownership. The context and the scope
    // outlive the widget, so a scene may keep the scope's address for work that runs later.
    std::unique_ptr<QWidget> widget(scene.build(context));
    // The size is given before the widget is shown, so the prepare step can measure a window that
    // is already laid out, as the order cards do with their viewport width.
    widget->resize(size);
    widget->show();
    settle();
    if (scene.prepare)
        scene.prepare(*widget);
    // The prepare step may have changed sizes or opened something over the page, so the events it
    // caused are handled before the picture is taken.
    settle();

    // For example, the scene order-cards in Arabic at phone size in the dark theme becomes
    // order-cards_ar_400_dark.png.
    const QString file = out.filePath(QStringLiteral("%1_%2_%3_%4.png")
                                          .arg(scene.name, language)
                                          .arg(size.width())
                                          .arg(brightness == Brightness::Dark ? u"dark" : u"light"));
    const bool saved = widget->grab().save(file);
    QTextStream(stdout) << (saved ? "wrote " : "could not write ") << file << Qt::endl;
    return saved;
}

// The document's pages as pdftoppm draws them at 100 dpi; the PDF stays beside them.
bool renderDocument(const DocumentScene &document, const QString &language, const QDir &out)
{
    AppLocalizations::setActive(language);
    QApplication::setLayoutDirection(language == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);
    // The common start of all the file names: the PDF adds its suffix to it, and pdftoppm adds a
    // dash, the page number and .png.
    const QString base = out.filePath(QStringLiteral("%1_%2").arg(document.name, language));
    QFile pdf(base + u".pdf"_qs);
    QByteArray bytes;
    // An error in one document is printed and counts as a failure, but it does not stop the
    // documents after it.
    try {
        bytes = document.pdf(language);
    } catch (const std::exception &error) {
        QTextStream(stderr) << document.name << ": " << error.what() << Qt::endl;
        return false;
    }
    if (!pdf.open(QIODevice::WriteOnly) || pdf.write(bytes) != bytes.size())
        return false;
    // Closing writes out what is still buffered. pdftoppm is another process and would otherwise
    // find an incomplete file.
    pdf.close();
    QProcess pages;
    pages.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                             pdf.fileName(), base});
    // The wait gives false when the program could not be started or needs more than 60 seconds,
    // and the exit code is looked at only after a normal wait.
    const bool drawn = pages.waitForFinished(60000) && pages.exitCode() == 0;
    QTextStream(stdout) << (drawn ? "wrote " : "could not write ") << base << "-*.png" << Qt::endl;
    return drawn;
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform plugin is chosen while QApplication is constructed, so this has to come before
    // it. A value already set in the environment is kept, which allows rendering on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Veltano"));
    // Every transition is caught at its end: sheets in place, sections open, fades done.
    AppMotion::setEnabled(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                                       QStringLiteral("dir"), QStringLiteral("build/screenshots"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Print the scene names and stop."));
    parser.addOption(outOption);
    parser.addOption(listOption);
    parser.addPositionalArgument(QStringLiteral("scene"), QStringLiteral("Scenes to render (all when none)."));
    // Handles --help and unknown options by itself: it prints a message and ends the program, so
    // the code below sees only valid options.
    parser.process(app);

    SceneRegistry registry;
    registerAllScenes(registry);
    QTextStream err(stderr);
    if (parser.isSet(listOption)) {
        for (const Scene &scene : registry.scenes())
            QTextStream(stdout) << scene.name << Qt::endl;
        for (const DocumentScene &document : registry.documents())
            QTextStream(stdout) << document.name << Qt::endl;
        return 0;
    }

    // Both lists hold pointers into the registry. It must stay alive, and nothing may be
    // registered any more, until the last picture is done.
    std::vector<const Scene *> chosen;
    std::vector<const DocumentScene *> chosenDocuments;
    for (const QString &name : parser.positionalArguments()) {
        // Documents are looked up first, so a name shared by a document and a scene means the
        // document.
        if (const DocumentScene *document = registry.findDocument(name)) {
            chosenDocuments.push_back(document);
            continue;
        }
        const Scene *scene = registry.find(name);
        // Names are all checked before the first picture, so a typing error costs no rendering
        // time. Exit code 2 stands for a wrong name, 1 for a folder or picture that could not be
        // written.
        if (!scene) {
            err << "no scene called " << name << "; --list shows them" << Qt::endl;
            return 2;
        }
        chosen.push_back(scene);
    }
    // Everything is rendered only when no name was given at all. Naming just one document leaves
    // the scenes out.
    if (chosen.empty() && chosenDocuments.empty()) {
        for (const Scene &scene : registry.scenes())
            chosen.push_back(&scene);
        for (const DocumentScene &document : registry.documents())
            chosenDocuments.push_back(&document);
    }

    QDir out(parser.value(outOption));
    // Creates the folder with its missing parents and also succeeds when it already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        err << "cannot create " << out.path() << Qt::endl;
        return 1;
    }
    bool allSaved = true;
    // A scene without sizes of its own gives 2 languages x 2 sizes x 2 themes = 8 pictures. The
    // render call stands to the left of && on purpose: the other way round, the first failure
    // would skip all pictures after it.
    for (const Scene *scene : chosen)
        for (const QString &language : {QStringLiteral("ar"), QStringLiteral("en")})
            for (const QSize size : scene->sizes.empty() ? std::vector<QSize>{phone, desktop} : scene->sizes)
                for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
                    allSaved = render(app, *scene, language, brightness, size, out) && allSaved;
    for (const DocumentScene *document : chosenDocuments)
        for (const QString &language : {QStringLiteral("ar"), QStringLiteral("en")})
            allSaved = renderDocument(*document, language, out) && allSaved;
    return allSaved ? 0 : 1;
}
