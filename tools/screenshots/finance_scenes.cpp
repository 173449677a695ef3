/*
 * Registers the screenshot scenes of the currency and tax screens. Each scene pairs a builder,
 * which opens a shell at a route and returns its root widget, with an optional action that drives
 * the screen into the state to be pictured. Builders and actions share no variables: the builder
 * fills repositories in the scope, and the action finds its widgets again from the root. The
 * seeded builders open the shell first and fill the repositories afterwards, so a builder must
 * have returned before its action runs.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "features/currency/data/currency_repository.h"
#include "features/currency/providers/currency_choices.h"
#include "features/currency/ui/screens/currency_screen.h"
#include "features/currency/ui/widgets/currency_converter_tab.h"
#include "features/currency/ui/widgets/currency_sheet.h"
#include "features/tax/data/tax_repository.h"
#include "features/tax/providers/tax_list_choices.h"
#include "features/tax/ui/screens/tax_screen.h"
#include "features/tax/ui/widgets/tax_sheet.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QCoreApplication>
#include <QTabBar>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// The demo shop's four currencies, the dollar's rate moved twice since.
void seedCurrencies(AppScope &scope)
{
    std::shared_ptr<CurrencyRepository> currencies = scope.service<CurrencyRepository>();
    currencies->loadFromServer(
        {json{{"id", 1}, {"currency_code", "SAR"}, {"currency_symbol", "ر.س"},
              {"name", {{"en", "Saudi Riyal"}, {"ar", "ريال سعودي"}}}, {"exchange_rate", 1}, {"is_default", true}},
         json{{"id", 2}, {"currency_code", "USD"}, {"currency_symbol", "$"},
              {"name", {{"en", "US Dollar"}, {"ar", "دولار أمريكي"}}}, {"exchange_rate", 3.75}},
         json{{"id", 3}, {"currency_code", "AED"}, {"currency_symbol", "د.إ"},
              {"name", {{"en", "UAE Dirham"}, {"ar", "درهم إماراتي"}}}, {"exchange_rate", 1.0211}},
         json{{"id", 4}, {"currency_code", "EGP"}, {"currency_symbol", "ج.م"},
              {"name", {{"en", "Egyptian Pound"}, {"ar", "جنيه مصري"}}}, {"exchange_rate", 0.0766}}});
    // The id is looked up by code, so the two updates do not depend on the dollar's place in the
    // list.
    for (const CurrencyItem &item : currencies->currencies())
        if (item.code == u"USD") {
            // Two calls make two changes after the loaded 3.75: first to 3.76, then to 3.7512,
            // which stays the current rate. A single call would leave the history scene with one
            // change fewer.
            currencies->updateRate(item.id, 3.76);
            currencies->updateRate(item.id, 3.7512);
        }
}

QWidget *currencyShop(SceneContext &context)
{
    QWidget *root = shellAt(context, QStringLiteral("/currency"));
    seedCurrencies(context.scope);
    return root;
}

// Runs the waiting events once before searching, so that work queued while the shell opened is
// done by then. Gives null when no such screen is under the root, which callers have to check.
CurrencyScreen *currencyScreen(QWidget &root)
{
    QCoreApplication::processEvents();
    return root.findChild<CurrencyScreen *>();
}

// Does nothing when the screen is not found, so the scene then shows whatever the shell holds.
void showTab(QWidget &root, int index)
{
    if (CurrencyScreen *screen = currencyScreen(root))
        screen->tabBar()->setCurrentIndex(index);
}

void seedTaxes(AppScope &scope)
{
    std::shared_ptr<TaxRepository> taxes = scope.service<TaxRepository>();
    taxes->add(QStringLiteral("VAT"), QStringLiteral("ضريبة القيمة المضافة"), 15, TaxType::exclusive, true,
               QStringLiteral("Standard rate on sales"));
    taxes->add(QStringLiteral("Tourism Levy"), QStringLiteral("رسوم السياحة"), 2.5, TaxType::inclusive, false,
               QString());
    // The returned id is kept because toggleActive needs it: the entry is added first and switched
    // afterwards, which makes it the inactive one of the three.
    const QString old = taxes->add(QStringLiteral("Old Excise"), QStringLiteral("ضريبة انتقائية سابقة"), 7.5,
                                   TaxType::exclusive, false, QStringLiteral("No longer charged"));
    taxes->toggleActive(old);
}

QWidget *taxShop(SceneContext &context)
{
    QWidget *root = shellAt(context, QStringLiteral("/tax"));
    seedTaxes(context.scope);
    // Without this choice the entry switched off by the seeding could be left out of the list, and
    // the scene is meant to show it among the others.
    context.scope.service<TaxListChoices>().setShowInactive(true);
    return root;
}

} // namespace

// The currency screen (its list with the base and the other cards, the converter with a result,
// a currency's rate history, the add sheet refusing what was typed, no currencies) and the tax
// screen (the default's banner over the cards, an inactive one among them, the edit sheet, no
// configurations).
void registerFinanceScenes(SceneRegistry &registry)
{
    // The returned screen is dropped; the call is made for its pass through the event loop.
    registry.add({QStringLiteral("currency-list"), currencyShop, [](QWidget &root) { currencyScreen(root); }});
    registry.add({QStringLiteral("currency-converter"), currencyShop, [](QWidget &root) {
                      showTab(root, CurrencyScreen::converterTabIndex);
                      // The text goes in through the controller, and the field's changed signal is
                      // then emitted by hand with the same text, so that whatever listens to the
                      // signal works with 250. Both strings must stay equal, or the field and the
                      // result would disagree.
                      if (CurrencyScreen *screen = currencyScreen(root))
                          screen->converterTab()->amountField()->controller()->setText(QStringLiteral("250"));
                      // The second lookup also runs the event loop again, so events queued by
                      // setting the text are handled before the signal goes out.
                      if (CurrencyScreen *screen = currencyScreen(root))
                          emit screen->converterTab()->amountField()->changed(QStringLiteral("250"));
                  }});
    registry.add({QStringLiteral("currency-history"), currencyShop,
                  [](QWidget &root) { showTab(root, CurrencyScreen::historyTabIndex); }});
    // The sheet is filled with input meant to be refused, such as a one-letter code and a rate
    // written with a comma, and then saved. The sheet has to be open and under the root as soon as
    // showSheet returns, since the next step searches for it there.
    registry.add({QStringLiteral("currency-sheet-refused"), currencyShop, [](QWidget &root) {
                      CurrencyScreen *screen = currencyScreen(root);
                      if (!screen)
                          return;
                      screen->showSheet();
                      if (auto *sheet = root.findChild<CurrencySheet *>()) {
                          sheet->codeField()->controller()->setText(QStringLiteral("K"));
                          sheet->nameField()->controller()->setText(QStringLiteral("Kuwaiti Dinar"));
                          sheet->rateField()->controller()->setText(QStringLiteral("1,5"));
                          sheet->decimalsField()->controller()->setText(QStringLiteral("5"));
                          sheet->save();
                      }
                  }});
    // Opens the same route without seeding, so the builder adds no currencies and the screen has
    // its empty state to show.
    registry.add({QStringLiteral("currency-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/currency")); },
                  [](QWidget &root) { currencyScreen(root); }});
    registry.add({QStringLiteral("currency-history-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/currency")); },
                  [](QWidget &root) { showTab(root, CurrencyScreen::historyTabIndex); }});
    registry.add({QStringLiteral("tax-list"), taxShop, [](QWidget &) {}});
    // Types a rate of 120 and saves at once, so the picture is taken with the outcome of that
    // save. Each lookup is checked, and a missing screen or sheet ends the action quietly.
    registry.add({QStringLiteral("tax-sheet"), taxShop, [](QWidget &root) {
                      auto *screen = root.findChild<TaxScreen *>();
                      if (!screen)
                          return;
                      screen->showSheet();
                      if (auto *sheet = root.findChild<TaxSheet *>()) {
                          sheet->nameField()->controller()->setText(QStringLiteral("Luxury"));
                          sheet->rateField()->controller()->setText(QStringLiteral("120"));
                          sheet->save();
                      }
                  }});
    // The third element is left out, as this scene needs no action once the shell is open.
    registry.add({QStringLiteral("tax-empty"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/tax")); }});
}
