/*
 * Registers scenes of the quick product entry grid with a delivery half typed in. Each is built by
 * entryScene, which seeds the catalogue, opens the screen, waits for its option lists, types the
 * rows and then runs the scene's own last action, such as opening a dialog. The lists have to be
 * read before typing, because category, brand and unit are picked from them by position.
 */
#include "scene_registry.h"

#include "features/products/ui/grid/product_entry_model.h"
#include "features/products/ui/screens/quick_product_entry_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {
// Runs for the whole time given, with no condition to end it early.
void settleFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The screen once its option lists are read.
QuickProductEntryScreen *loadedScreen(QWidget &window)
{
    // The screen is looked up again on each pass, as it may not exist yet. After three seconds the
    // result is null if there is no screen, but a screen whose lists are still unread is returned
    // as it is.
    QElapsedTimer timer;
    timer.start();
    QuickProductEntryScreen *screen = nullptr;
    while (timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        screen = window.findChild<QuickProductEntryScreen *>();
        if (screen && screen->referencesRead())
            break;
    }
    return screen;
}

// The position wraps round, so any number works on a short list: n = 4 with three options picks
// index 1. The empty check also keeps the modulo from dividing by zero.
std::optional<QString> nthOption(const ProductEntryModel &model, QStringView key, std::size_t n)
{
    const auto options = model.options(key);
    return options.empty() ? std::nullopt : std::optional<QString>(options[n % options.size()].id);
}

// A shopkeeper half way through typing a delivery: four rows ready, one without its price
// (marked, as Save All leaves it) and a fresh row at the end.
void typeDelivery(QuickProductEntryScreen &screen)
{
    ProductEntryModel &model = *screen.model();
    struct Line
    {
        const char *name;
        const char *nameAr;
        const char *code;
        const char *price;
        const char *cost;
        const char *quantity;
    };
    const Line lines[] = {
        {"Green Tea 100 g", "شاي أخضر ١٠٠ غ", "6281000100011", "12.5", "8.75", "24"},
        {"Arabic Coffee 250 g", "قهوة عربية ٢٥٠ غ", "6281000100028", "34", "26", "12"},
        {"Dates Box 1 kg", "علبة تمر ١ كغ", "6281000100035", "", "18", "10"},
        {"Mineral Water 6x1.5 L", "مياه معدنية ٦×١٫٥ ل", "6281000100042", "9.95", "6.4", "40"},
        {"Olive Oil 750 ml", "زيت زيتون ٧٥٠ مل", "", "27.5", "", "6"},
    };
    std::size_t n = 0;
    for (const Line &line : lines) {
        // The first line fills row 0, which the model is expected to hold already; each later line
        // adds its own row.
        const int row = n == 0 ? 0 : model.addRow();
        model.setValue(row, u"name", QString::fromUtf8(line.name));
        model.setValue(row, u"nameAr", QString::fromUtf8(line.nameAr));
        model.setValue(row, u"code", QString::fromUtf8(line.code));
        model.setValue(row, u"sellingPrice", QString::fromUtf8(line.price));
        model.setValue(row, u"purchasePrice", QString::fromUtf8(line.cost));
        model.setValue(row, u"quantity", QString::fromUtf8(line.quantity));
        // The last line stays without a category, and an empty string is set where a list has no
        // options.
        if (n != 4)
            model.setValue(row, u"category", nthOption(model, u"category", n).value_or(QString()));
        if (n % 2 == 0)
            model.setValue(row, u"brand", nthOption(model, u"brand", n).value_or(QString()));
        model.setValue(row, u"unit", nthOption(model, u"unit", n).value_or(QString()));
        // Two rows get an expiry date, 180 and 400 days from today; the others stay blank.
        if (n == 0 || n == 3)
            model.setValue(row, u"expiryDate", QDate::currentDate().addDays(n == 0 ? 180 : 400));
        ++n;
    }
    model.setValue(1, u"tax", u"15"_qs);
    model.setValue(3, u"discount", u"0.5"_qs);
    // The blank row is added before the marking, so the model sees the grid in its final shape.
    model.addRow();
    model.markIncompleteRows();
}

// Passes on the key of every entry column, in the order the column list gives them.
void allColumns(QuickProductEntryScreen &screen)
{
    QStringList keys;
    for (const ProductGridColumn &column : ProductGridColumns::entry())
        keys << column.key;
    screen.chooseColumns(keys);
}

// The action is captured by value, because the step runs long after this call has returned. It
// comes after the typing, so a dialog opens over filled rows, and the closing wait gives it time
// to show.
Scene entryScene(const char *name, std::function<void(QuickProductEntryScreen &)> then)
{
    return {QString::fromLatin1(name),
            [](SceneContext &context) {
                seedCatalogue(context.scope);
                return shellAt(context, QStringLiteral("/products/quick-entry"));
            },
            [then](QWidget &window) {
                QuickProductEntryScreen *screen = loadedScreen(window);
                if (!screen)
                    return;
                typeDelivery(*screen);
                then(*screen);
                settleFor(400);
            }};
}
} // namespace

// The entry grid of the seeded shop: rows being typed, every column, the quick-create dialog and
// the column dialog.
void registerQuickEntryScenes(SceneRegistry &registry)
{
    registry.add(entryScene("quick-entry-grid", [](QuickProductEntryScreen &) {}));
    registry.add(entryScene("quick-entry-all-columns", [](QuickProductEntryScreen &screen) { allColumns(screen); }));
    registry.add(entryScene("quick-entry-quick-create",
                            [](QuickProductEntryScreen &screen) { screen.quickCreate(QStringLiteral("category")); }));
    registry.add(entryScene("quick-entry-columns", [](QuickProductEntryScreen &screen) { screen.showColumnDialog(); }));
}
