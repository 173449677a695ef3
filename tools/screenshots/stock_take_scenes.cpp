/*
 * Fills the database with stock takes and their lines, then opens the list, create, count and
 * report screens on them. seedStockTakes returns the ids of the two takes that have lines, and the
 * count and report scenes put them in the route. Seeding is finished before shellAt opens a page,
 * so the screens find the rows on their first load. The prepare steps then wait for the screen,
 * and the create and refusal scenes go on to make choices or press buttons.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/stock_take/providers/stock_take_product_choice.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/screens/stock_take_create_screen.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "features/stock_take/ui/screens/stock_take_screen.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_snack_bar.h"
#include "stock_takes_table.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {

// Gives up after three seconds without saying so, which is why the steps below look a widget up
// again after waiting for it.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Makes a fixed id in the 8-4-4-4-12 shape, so each run writes the same ids. The number ends the
// first and the last group, and the kind, cut or padded to four characters, is the second: take
// and 1 give 5d1c0001-take-4a7b-9e21-3f6c8a0b0001.
QString seededId(const char *kind, int n)
{
    return QStringLiteral("5d1c%1-%2-4a7b-9e21-3f6c8a0b%3")
        .arg(n, 4, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(kind).left(4).leftJustified(4, u'0'))
        .arg(n, 4, 10, QLatin1Char('0'));
}

// One product to count. An empty counted value means it has not been counted yet, which is not the
// same as a count of 0.
struct Line
{
    const char *en;
    const char *ar;
    double system;
    std::optional<double> counted;
};

// One row of the list. Its place in kTakes matters, since the seeding gives lines to the first two
// only. Null notes leave the column unset.
struct Take
{
    const char *reference;
    const char *status;
    const char *scope;
    const char *notesEn;
    const char *notesAr;
    int daysAgo;
};

// Stock takes of every status and scope, the newest one in progress with lines of each
// variance grade: matched, a little off and far off, and some not counted yet.
const Take kTakes[] = {
    {"ST-0007", "in_progress", "full", "Month-end count, main store", "جرد نهاية الشهر، المخزن الرئيسي", 0},
    {"ST-0006", "completed", "category", "Drinks shelf", "رف المشروبات", 3},
    {"ST-0005", "completed", "product", nullptr, nullptr, 9},
    {"ST-0004", "cancelled", "full", "Stopped: delivery arrived", "أوقف: وصلت شحنة", 15},
    {"ST-0003", "draft", "category", nullptr, nullptr, 22},
    {"ST-0002", "recounting", "product", "Sent by the head office", "أرسله المكتب الرئيسي", 30},
};

// Counted less system gives the variance: rice 24 - 24 is 0, tea 38 - 40 is -2, dates 17 - 12 is
// +5 and juice 26.5 - 30 is -3.5.
const Line kLines[] = {
    {"Basmati rice 5 kg", "أرز بسمتي 5 كغ", 24, 24},
    {"Black tea 400 g", "شاي أسود 400 غ", 40, 38},
    {"Dates, Medjool 1 kg", "تمر مجدول 1 كغ", 12, 17},
    {"Olive oil 1 L", "زيت زيتون 1 لتر", 18, 18},
    {"Orange juice 1 L", "عصير برتقال 1 لتر", 30, 26.5},
    {"Sugar 2 kg", "سكر 2 كغ", 15, 14},
    {"Sparkling water 6 x 1.5 L", "مياه غازية 6 × 1.5 لتر", 9, std::nullopt},
    {"Tomato paste 400 g", "معجون طماطم 400 غ", 48, std::nullopt},
};

struct Seeded
{
    QString inProgress;
    QString completed;
};

// Writes all takes and lines in one transaction and waits for it. Product names and notes are
// stored as plain text, so the language is picked here and not by the page.
Seeded seedStockTakes(AppScope &scope, const QString &language)
{
    const bool arabic = language == u"ar";
    // Half past nine today, local time, is the base for each date, so the hour of the run does not
    // show in the pictures.
    const qint64 today = QDateTime(QDate::currentDate(), QTime(9, 30)).toSecsSinceEpoch();
    Seeded seeded;
    auto writing = scope.appDatabase().transaction([&](SqlConnection &c) {
        int n = 0;
        for (const Take &t : kTakes) {
            const QString id = seededId("take", ++n);
            // A take of 3 days ago lies 3 * 86400 = 259200 seconds before the base.
            auto row = StockTakesCompanion::insert(id, QString::fromLatin1(t.reference),
                                                   DateTime::fromUnixSeconds(today - qint64(t.daysAgo) * 86400));
            row.status = QString::fromLatin1(t.status);
            row.scopeType = QString::fromLatin1(t.scope);
            if (t.notesEn)
                row.notes = arabic ? QString::fromUtf8(t.notesAr) : QString::fromUtf8(t.notesEn);
            row.synced = true;
            c.insert(row);
            // The order of kTakes decides: the first must be the one in progress and the second
            // the completed one.
            if (n == 1)
                seeded.inProgress = id;
            if (n == 2)
                seeded.completed = id;
            if (n > 2)
                continue;
            int m = 0;
            for (const Line &l : kLines) {
                const QString name = arabic ? QString::fromUtf8(l.ar) : QString::fromUtf8(l.en);
                // The completed one was counted in full.
                const std::optional<double> counted = n == 2 ? std::optional(l.counted.value_or(l.system - 1)) : l.counted;
                ++m;
                // Line ids hold both take and line number, 203 for the third line of the second
                // take, which keeps them apart across takes. The product id uses the line number
                // alone, so both takes count the same products.
                auto line = StockTakeItemsCompanion::insert(seededId("line", n * 100 + m), id, seededId("prod", m),
                                                            name, l.system);
                // An uncounted line is stored with quantity 0 and, for sparkling water, variance 0
                // - 9 = -9; its empty countedAt is what tells it from a real count of 0. In the
                // completed take the same line gets 9 - 1 = 8 and variance -1.
                line.countedQuantity = counted.value_or(0.0);
                line.variance = counted.value_or(0.0) - l.system;
                line.countedAt = counted ? std::optional(DateTime::fromUnixSeconds(today)) : std::nullopt;
                c.insert(line);
            }
        }
    });
    // The lambda refers to locals of this function, so they must not go away before the
    // transaction ends.
    QCoro::waitFor(writing);
    return seeded;
}

// True once the screen exists and its view differs from the value given, which callers set to
// loading. Any other view, one without rows included, therefore counts as shown.
template <class Screen> bool shown(QWidget &window, typename Screen::View notLoading)
{
    auto *screen = window.findChild<Screen *>();
    return screen && screen->view() != notLoading;
}

// The create screen over the catalogue, once its form is shown and `ready` holds, with the
// choices `choose` makes.
Scene createScene(const char *name, std::function<bool(StockTakeCreateScreen &)> ready,
                  std::function<void(StockTakeCreateScreen &)> choose)
{
    return {QString::fromLatin1(name),
            [](SceneContext &context) {
                seedCatalogue(context.scope);
                seedStockTakes(context.scope, context.language);
                return shellAt(context, QStringLiteral("/stock-take/new"));
            },
            [ready, choose](QWidget &window) {
                settleUntil([&] {
                    auto *screen = window.findChild<StockTakeCreateScreen *>();
                    return screen && screen->view() == StockTakeCreateScreen::View::form && ready(*screen);
                });
                if (auto *screen = window.findChild<StockTakeCreateScreen *>())
                    choose(*screen);
                QCoreApplication::processEvents();
            }};
}

} // namespace

// The stock take list with every status and scope, the create screen counting chosen products,
// the count of one in progress with the three variance colours, and a completed one's report.
void registerStockTakeScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("stock-take-list"),
                  [](SceneContext &context) {
                      seedStockTakes(context.scope, context.language);
                      return shellAt(context, QStringLiteral("/stock-take"));
                  },
                  [](QWidget &window) {
                      settleUntil([&] { return shown<StockTakeScreen>(window, StockTakeScreen::View::loading); });
                  }});
    registry.add(createScene(
        "stock-take-create-product",
        [](StockTakeCreateScreen &screen) { return screen.productChoice()->rowCount() > 0; },
        [](StockTakeCreateScreen &screen) {
            screen.chooseScope(QStringLiteral("product"));
            screen.productChoice()->toggle(0);
            screen.productChoice()->toggle(2);
        }));
    registry.add({QStringLiteral("stock-take-count"),
                  [](SceneContext &context) {
                      const Seeded seeded = seedStockTakes(context.scope, context.language);
                      return shellAt(context, QStringLiteral("/stock-take/") + seeded.inProgress +
                                                  QStringLiteral("/count"));
                  },
                  [](QWidget &window) {
                      settleUntil([&] {
                          return shown<StockTakeCountScreen>(window, StockTakeCountScreen::View::loading);
                      });
                  }});
    registry.add({QStringLiteral("stock-take-report"),
                  [](SceneContext &context) {
                      const Seeded seeded = seedStockTakes(context.scope, context.language);
                      return shellAt(context, QStringLiteral("/stock-take/") + seeded.completed +
                                                  QStringLiteral("/report"));
                  },
                  [](QWidget &window) {
                      settleUntil([&] {
                          return shown<StockTakeReportScreen>(window, StockTakeReportScreen::View::loading);
                      });
                  }});
    // Counting one category: the drop-down names the catalogue's categories in the language.
    registry.add(createScene(
        "stock-take-create-category", [](StockTakeCreateScreen &screen) { return screen.categoryBox()->count() > 0; },
        [](StockTakeCreateScreen &screen) {
            screen.chooseScope(QStringLiteral("category"));
            screen.categoryBox()->setCurrentIndex(1);
        }));
    // Completing a count with lines still uncounted: the refusal in the language's words.
    registry.add(
        {QStringLiteral("stock-take-count-refusal"),
         [](SceneContext &context) {
             const Seeded seeded = seedStockTakes(context.scope, context.language);
             return shellAt(context, QStringLiteral("/stock-take/") + seeded.inProgress + QStringLiteral("/count"));
         },
         [](QWidget &window) {
             settleUntil([&] { return shown<StockTakeCountScreen>(window, StockTakeCountScreen::View::loading); });
             auto *screen = window.findChild<StockTakeCountScreen *>();
             if (!screen)
                 return;
             // The seed leaves two of the eight lines uncounted, sparkling water and tomato paste,
             // so confirming brings the refusal, which is waited for as a snack bar.
             screen->completeButton()->click();
             settleUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; });
             if (auto *dialog = window.findChild<VConfirmDialog *>())
                 dialog->confirm();
             settleUntil([&] { return VSnackBar::shown(&window) != nullptr; });
         }});
}
