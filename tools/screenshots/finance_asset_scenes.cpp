/*
 * Registers the scenes of the fixed assets and of the partners. A builder fills the data and opens
 * the shell at a route; the second step waits through loaded() for the screen and then opens a
 * menu, sheet or detail on it. The order differs between the two: assets are stored before the
 * shell opens, partners are added after it. Steps that open something wait a little longer at the
 * end, so that it can finish appearing.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/fixed_assets/data/fixed_asset_depreciation.h"
#include "features/fixed_assets/providers/fixed_asset_list_model.h"
#include "features/fixed_assets/ui/screens/fixed_assets_screen.h"
#include "features/partners/data/partner_repository.h"
#include "features/partners/ui/screens/partners_screen.h"
#include "features/partners/ui/widgets/partner_card.h"
#include "fixed_assets_table.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_icon_button.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMenu>
#include <QWidget>

namespace {

// Takes the whole time even when nothing is pending, so timers and animations can move on.
void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Looks for the screen anew on each pass, since it may come into being only as events are handled.
// Gives null if no such screen appears within three seconds; a screen still loading by then is
// returned all the same, so a result that is not null does not prove the list is filled.
template <class Screen> Screen *loaded(QWidget &window)
{
    QElapsedTimer timer;
    timer.start();
    Screen *screen = nullptr;
    while (timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        screen = window.findChild<Screen *>();
        if (screen && screen->page()->view() != SearchableListPage::View::loading)
            break;
    }
    settleFor(150);
    return screen;
}

// A shop's fixed assets in every status, depreciated to today by the register's own rule.
void seedAssets(AppScope &scope)
{
    struct Asset
    {
        const char *en, *ar, *location;
        double price, salvage;
        int months, daysOld;
        DepreciationMethod method;
        bool disposed;
    };
    // Ages are in days and lives in months. The cash register's 3500 days are about 115 months
    // against a life of 48, so it is well past its end, while the van's 1420 days are about 47 of
    // 60. The printer is some 39 months into its 48 and counts as disposed by its flag alone. The
    // detail scenes look assets up by status, so each status they ask for must stay present here.
    const Asset assets[] = {
        {"Delivery van", "سيارة التوصيل", "المستودع", 65000, 6500, 60, 1420, DepreciationMethod::straightLine, false},
        {"Refrigerated display", "ثلاجة عرض", "المحل الرئيسي", 18000, 1800, 96, 950,
         DepreciationMethod::straightLine, false},
        {"POS terminal", "جهاز نقطة البيع", "الكاشير", 4200, 420, 36, 460, DepreciationMethod::decliningBalance, false},
        {"Old cash register", "آلة تسجيل نقدية قديمة", "", 3200, 320, 48, 3500, DepreciationMethod::straightLine,
         false},
        {"Office printer", "طابعة المكتب", "المكتب", 2600, 260, 48, 1200, DepreciationMethod::straightLine, true},
    };
    const DateTime now = DateTime::now();
    int n = 0;
    for (const Asset &a : assets) {
        // Counted back from today's local midnight, so an asset has the same age in days whenever
        // the pictures are taken.
        const DateTime bought = DateTime::fromMSecs(
            QDateTime(QDate::currentDate().addDays(-a.daysOld), QTime(0, 0)).toMSecsSinceEpoch());
        // Current value, accumulated depreciation and status are taken from this one result, so
        // the stored row agrees with itself.
        const FixedAssetDepreciation d =
            FixedAssetDepreciation::toDate(bought, a.price, a.salvage, a.months, a.method, now);
        FixedAssetsCompanion row = FixedAssetsCompanion::insert(u"scene-asset-%1"_qs.arg(++n), QString::fromUtf8(a.en),
                                                                bought, a.price, d.currentValue);
        row.nameAr = std::optional<QString>(QString::fromUtf8(a.ar));
        row.salvageValue = a.salvage;
        row.usefulLifeMonths = a.months;
        row.depreciationMethod = FixedAssetModel::storedMethod(a.method);
        row.accumulatedDepreciation = d.accumulatedDepreciation;
        // Disposal wins over the worked-out status, but the amounts are still those depreciated to
        // today.
        row.status = FixedAssetModel::storedStatus(a.disposed ? AssetStatus::disposed : d.status);
        // An empty text leaves the location unset instead of storing an empty string; here that is
        // the cash register.
        if (*a.location)
            row.location = std::optional<QString>(QString::fromUtf8(a.location));
        // Waits for each row, so all of them are stored before the caller opens the shell.
        QCoro::waitFor(scope.appDatabase().insert(row));
    }
}

// Four partners whose active shares come to 95 %, one of them inactive.
void seedPartners(AppScope &scope)
{
    PartnerRepository &partners = *scope.service<PartnerRepository>();
    struct Partner
    {
        const char *en, *ar;
        double amount, percentage;
        QDate joined;
        bool inactive;
    };
    // The active shares are 50 + 30 + 15 = 95. The inactive partner's 5 would make it a full 100,
    // so changing a share or a flag here changes what the total tells.
    const Partner all[] = {
        {"Saleh Al-Otaibi", "صالح العتيبي", 150000, 50, QDate(2021, 3, 1), false},
        {"Ibrahim Al-Shehri", "إبراهيم الشهري", 90000, 30, QDate(2022, 1, 15), false},
        {"Huda Al-Qahtani", "هدى القحطاني", 45000, 15, QDate(2023, 6, 10), false},
        {"Fahad Al-Harbi", "فهد الحربي", 30000, 5, QDate(2021, 9, 20), true},
    };
    for (const Partner &p : all) {
        PartnerDraft draft;
        draft.name = QString::fromUtf8(p.en);
        draft.nameAr = QString::fromUtf8(p.ar);
        draft.contributionAmount = p.amount;
        draft.contributionPercentage = p.percentage;
        draft.joinDate = DateTime::fromMSecs(QDateTime(p.joined, QTime(0, 0)).toMSecsSinceEpoch());
        // The draft sets no status, so an inactive partner is added first and then toggled by the
        // id that add() returns.
        const QString id = partners.add(draft);
        if (p.inactive)
            partners.toggleStatus(id);
    }
}

// A menu shown inside the window under the button that opens it, so the window's picture holds it.
void showMenuIn(QWidget &window, QMenu *menu, QWidget *button)
{
    const QSize size = menu->sizeHint();
    const bool rtl = window.layoutDirection() == Qt::RightToLeft;
    // Lines the menu up with the button's trailing edge, so that it opens inwards. With a button
    // 40 wide and a menu 200 wide, left to right gives x = 39 - 200 = -161 from the button's left;
    // right to left starts at the button's left edge and runs to the right.
    const QPoint corner = rtl ? button->rect().bottomLeft() : button->rect().bottomRight() - QPoint(size.width(), 0);
    // The plain widget flag replaces the popup one, so the menu becomes a child of the window and
    // not a window of its own. Changing the parent hides a widget, hence the show() further down,
    // and raise() puts it above its siblings.
    menu->setParent(&window, Qt::Widget);
    // mapTo needs the button to be inside this window.
    menu->move(button->mapTo(&window, corner + QPoint(0, 2)));
    menu->resize(size);
    menu->show();
    menu->raise();
}

} // namespace

// The fixed assets with their totals, the status menu, the sheets, and the partners with their
// shares' notice, a card's menu and the sheet; each list empty.
void registerFinanceAssetScenes(SceneRegistry &registry)
{
    // Captures nothing, so the scenes below can each hold their own copy; the seeding runs anew
    // for every scene built with it.
    auto assets = [](SceneContext &context) {
        seedAssets(context.scope);
        return shellAt(context, QStringLiteral("/fixed-assets"));
    };
    registry.add({QStringLiteral("fixed-assets"), assets, [](QWidget &w) { loaded<FixedAssetsScreen>(w); }});
    registry.add({QStringLiteral("fixed-assets-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/fixed-assets")); },
                  [](QWidget &w) { loaded<FixedAssetsScreen>(w); }});
    registry.add({QStringLiteral("fixed-assets-filter-menu"), assets, [](QWidget &w) {
                      if (FixedAssetsScreen *screen = loaded<FixedAssetsScreen>(w))
                          showMenuIn(w, screen->filterMenu(), screen->filterButton());
                      settleFor(200);
                  }});
    registry.add({QStringLiteral("fixed-asset-sheet-add"), assets, [](QWidget &w) {
                      if (FixedAssetsScreen *screen = loaded<FixedAssetsScreen>(w))
                          screen->showAddEditSheet();
                      settleFor(400);
                  }});
    registry.add({QStringLiteral("fixed-asset-sheet-edit"), assets, [](QWidget &w) {
                      FixedAssetsScreen *screen = loaded<FixedAssetsScreen>(w);
                      // Takes whatever the model has in its first row, which need not be the first
                      // seeded asset. With no screen or no asset no sheet opens, and the step
                      // merely waits.
                      if (const FixedAssetModel *first = screen ? screen->model()->assetAt(0) : nullptr)
                          screen->showAddEditSheet(*first);
                      settleFor(400);
                  }});
    for (const auto &[name, status] : {std::pair{"fixed-asset-detail-active", AssetStatus::active},
                                       std::pair{"fixed-asset-detail-disposed", AssetStatus::disposed},
                                       std::pair{"fixed-asset-detail-depreciated", AssetStatus::fullyDepreciated}}) {
        // A plain copy, because a structured binding cannot be captured by a lambda before C++20;
        // captured by value, it outlives the loop.
        const AssetStatus wanted = status;
        registry.add({QString::fromLatin1(name), assets, [wanted](QWidget &w) {
                          FixedAssetsScreen *screen = loaded<FixedAssetsScreen>(w);
                          if (!screen)
                              return;
                          // The seeded assets fit on the first page, which the list holds.
                          for (int row = 0; row < screen->model()->rowCount(); ++row)
                              if (const FixedAssetModel *asset = screen->model()->assetAt(row);
                                  asset && asset->status == wanted) {
                                  // The first match is enough; going on would open a detail for
                                  // every asset of that status. If none matches, the picture shows
                                  // the list alone.
                                  screen->showDetail(*asset);
                                  break;
                              }
                          settleFor(400);
                      }});
    }

    // The register lives in memory and is made anew at the sign-in the shell does: it is filled
    // after.
    auto partners = [](SceneContext &context) {
        QWidget *root = shellAt(context, QStringLiteral("/partners"));
        seedPartners(context.scope);
        return root;
    };
    registry.add({QStringLiteral("partners"), partners, [](QWidget &w) { loaded<PartnersScreen>(w); }});
    registry.add({QStringLiteral("partners-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/partners")); },
                  [](QWidget &w) { loaded<PartnersScreen>(w); }});
    registry.add({QStringLiteral("partner-card-menu"), partners, [](QWidget &w) {
                      PartnersScreen *screen = loaded<PartnersScreen>(w);
                      // front() on an empty list is undefined, so without cards the step ends with
                      // no menu.
                      if (!screen || screen->page()->grid()->itemViews().isEmpty())
                          return;
                      // The cast is not checked at run time: it relies on the partners' grid being
                      // made of PartnerCard widgets.
                      auto *card = static_cast<PartnerCard *>(screen->page()->grid()->itemViews().front());
                      showMenuIn(w, card->menu(), card->menuButton());
                      settleFor(200);
                  }});
    registry.add({QStringLiteral("partner-sheet-edit"), partners, [](QWidget &w) {
                      PartnersScreen *screen = loaded<PartnersScreen>(w);
                      // Edits the first partner in the screen's own order; the empty check has to
                      // come before front().
                      if (screen && !screen->partners().empty())
                          screen->showAddEditSheet(screen->partners().front());
                      settleFor(400);
                  }});
    registry.add({QStringLiteral("partner-sheet-add"), partners, [](QWidget &w) {
                      if (PartnersScreen *screen = loaded<PartnersScreen>(w))
                          screen->showAddEditSheet();
                      settleFor(400);
                  }});
}
