#pragma once

#include "scene_server.h"

#include "core/theme/app_colors.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class AppScope;
class QWidget;

// What a scene is rendered in: a fresh scope on an empty data folder, the interface language
// ("ar" or "en", already active with its direction) and the theme's brightness (already
// applied), and the window size.
struct SceneContext
{
    AppScope &scope;
    QString language;
    Brightness brightness;
    QSize size;

    // The scene's loopback tenant server, started on the first ask with these records (later
    // asks get the same one); shellAt then signs in to it instead of a made-up shop.
    SceneServer &server(SceneServer::Records records = SceneServer::Records::demoShop);
    ~SceneContext();

    std::unique_ptr<SceneServer> loopback = {};
};

// One picture of the interface: a name (used in the file name), a builder of the widget to
// show, and what to do once it is shown and laid out (move to a page, open a sheet, hold an
// animation still) before the picture is taken; the window sizes it is taken at, when not the
// phone and the desktop ones.
struct Scene
{
    QString name;
    std::function<QWidget *(SceneContext &)> build;
    std::function<void(QWidget &)> prepare = {};
    std::vector<QSize> sizes = {};
};

// A laptop's screen, for the scenes a shop meets on one.
inline const QSize laptopSize(1366, 768);

// A printed document: made once per language ("ar" or "en", already active) as PDF bytes, each
// of its pages then rendered to a PNG by pdftoppm, named <name>_<language>-<page>.png.
struct DocumentScene
{
    QString name;
    std::function<QByteArray(const QString &language)> pdf;
};

// The scenes the program knows, in the order they were added.
class SceneRegistry
{
public:
    void add(Scene scene);
    void addDocument(DocumentScene document);
    const std::vector<Scene> &scenes() const { return m_scenes; }
    const std::vector<DocumentScene> &documents() const { return m_documents; }
    const Scene *find(const QString &name) const;
    const DocumentScene *findDocument(const QString &name) const;

private:
    std::vector<Scene> m_scenes;
    std::vector<DocumentScene> m_documents;
};

// The shell as a signed-in user of role 1 sees it, at the given route; the sync engine is paused,
// so nothing goes looking for the made-up shop on the network. Signed in to the scene's loopback
// server when it asked for one.
QWidget *shellAt(SceneContext &context, const QString &path);
// The same sign-in alone, for a scene whose seed queues changes (they need a tenant) before
// shellAt is called.
void signInScene(SceneContext &context);

// A small shop's catalogue in both languages: a three-level category tree, brands, units with
// conversions, products (some with variants, some expiring, some low or out of stock) and
// service items. Written straight into the tables, nothing queued.
void seedCatalogue(AppScope &scope);

// A small shop's books in both languages: a chart of accounts four levels deep with one account
// per role (main cash a system account), balances of both signs, customers and suppliers, cost
// centres, and vouchers of every type and status, a reversed one with its reversal among them.
// Written straight into the tables, nothing queued.
void seedLedger(AppScope &scope);

// Each area of the interface adds its scenes in a function of its own, in a file of its own
// here (start_road_scenes.cpp holds the first), and main.cpp calls it in registerAllScenes.
void registerStartRoadScenes(SceneRegistry &registry);
void registerShellScenes(SceneRegistry &registry);
void registerFilterScenes(SceneRegistry &registry);
void registerAuthScenes(SceneRegistry &registry);
void registerStartupErrorScenes(SceneRegistry &registry);
void registerProductListScenes(SceneRegistry &registry);
void registerProductFormScenes(SceneRegistry &registry);
void registerProductFileScenes(SceneRegistry &registry);
void registerCategoryScenes(SceneRegistry &registry);
void registerUnitScenes(SceneRegistry &registry);
void registerBrandScenes(SceneRegistry &registry);
void registerServiceItemScenes(SceneRegistry &registry);
void registerQuickEntryScenes(SceneRegistry &registry);
void registerQuickEditScenes(SceneRegistry &registry);
void registerQuickSheetScenes(SceneRegistry &registry);
void registerAccountScenes(SceneRegistry &registry);
void registerStatementScenes(SceneRegistry &registry);
void registerVoucherScenes(SceneRegistry &registry);
void registerJournalScenes(SceneRegistry &registry);
void registerQuickVoucherScenes(SceneRegistry &registry);
void registerCartScenes(SceneRegistry &registry);
void registerCheckoutScenes(SceneRegistry &registry);
void registerTillScenes(SceneRegistry &registry);
void registerReceiptScenes(SceneRegistry &registry);
void registerContactExportScenes(SceneRegistry &registry);
void registerContactListScenes(SceneRegistry &registry);
void registerContactFormScenes(SceneRegistry &registry);
void registerPrintDialogScenes(SceneRegistry &registry);
void registerPrintSettingsScenes(SceneRegistry &registry);
void registerOrderCardScenes(SceneRegistry &registry);
void registerOrderDetailScenes(SceneRegistry &registry);
void registerRefundScenes(SceneRegistry &registry);
void registerOrderListScenes(SceneRegistry &registry);
void registerOrderFilterScenes(SceneRegistry &registry);
void registerReturnListScenes(SceneRegistry &registry);
void registerStockTakeScenes(SceneRegistry &registry);
void registerReturnFormScenes(SceneRegistry &registry);
void registerContactDetailScenes(SceneRegistry &registry);
void registerContactStatementScenes(SceneRegistry &registry);
void registerStockScenes(SceneRegistry &registry);
void registerPurchaseInvoiceListScenes(SceneRegistry &registry);
void registerPurchaseOrderScenes(SceneRegistry &registry);
void registerPurchaseOrderEntryScenes(SceneRegistry &registry);
void registerPurchaseInvoiceScenes(SceneRegistry &registry);
void registerSupplierPaymentScenes(SceneRegistry &registry);
void registerReportScenes(SceneRegistry &registry);
void registerDashboardChartScenes(SceneRegistry &registry);
void registerDashboardScenes(SceneRegistry &registry);
void registerHrScenes(SceneRegistry &registry);
void registerHrPayrollScenes(SceneRegistry &registry);
void registerReconcileScenes(SceneRegistry &registry);
void registerFinanceScenes(SceneRegistry &registry);
void registerFinanceAssetScenes(SceneRegistry &registry);
void registerSettingsScenes(SceneRegistry &registry);
void registerSyncLogScenes(SceneRegistry &registry);
