// The fixed assets screen on a device holding 5,000 assets: a search keystroke, from the text
// the bar reports to the screen's list repainted with the matching cards and its totals current
// (the list's count and first page on the database worker, its rows mapped, delivered, the first
// cards painted), against the bare LIKE select of every matching row on a connection
// of its own, its rows stepped and their columns read. The two alternate, one search text after another. Targets: under
// 100 ms, and at most 3 times the bare select.
#include "bench_stats.h"
#include "offline_bench_scope.h"

#include "core/db/app_database.h"
#include "core/l10n/app_localizations.h"
#include "features/fixed_assets/providers/fixed_asset_search.h"
#include "features/fixed_assets/ui/screens/fixed_assets_screen.h"
#include "features/fixed_assets/providers/fixed_asset_list_model.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_summary_section.h"
#include "shared/widgets/searchable_list_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QVBoxLayout>

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kAssets = 5000;
constexpr int kRounds = 40;
constexpr int kWarmUp = 4;

const char *const kWords[] = {"Van", "Shelf", "Fridge", "Printer", "Till", "Scale", "Desk", "Chair", "Oven", "Sign"};

void seed(AppDatabase &db)
{
    auto seeded = db.transaction([](SqlConnection &c) {
        for (int i = 0; i < kAssets; ++i)
            c.execute(u"INSERT INTO fixed_assets (id, name, name_ar, asset_code, purchase_date, purchase_price, "
                      u"salvage_value, current_value, accumulated_depreciation, status, location) "
                      u"VALUES (?, ?, ?, ?, 1700000000, 1000, 100, 800, 200, ?, ?)"_qs,
                      {u"a-%1"_qs.arg(i, 6, 10, QLatin1Char('0')),
                       QString::fromLatin1(kWords[i % 10]) + u" %1"_qs.arg(i), u"أصل %1"_qs.arg(i),
                       u"FA-%1"_qs.arg(i, 5, 10, QLatin1Char('0')),
                       i % 7 == 0 ? u"disposed"_qs : (i % 5 == 0 ? u"fully_depreciated"_qs : u"active"_qs),
                       u"Branch %1"_qs.arg(i % 12)});
    });
    must(std::move(seeded));
}

template <class F> void until(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
}

// Every row the search matches, by hand, as one select.
qint64 bareQuery(sqlite3 *db, const QByteArray &pattern)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT * FROM fixed_assets WHERE 1 AND (name LIKE ?1 OR name_ar LIKE ?1 OR asset_code LIKE "
                           "?1 OR location LIKE ?1) ORDER BY name",
                           -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(db));
    sqlite3_bind_text(stmt, 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    qint64 bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int col = 0; col < sqlite3_column_count(stmt); ++col)
            bytes += sqlite3_column_bytes(stmt, col);
    sqlite3_finalize(stmt);
    if (bytes == 0)
        qFatal("the bare query found nothing");
    return t.nsecsElapsed();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLocalizations::setActive(u"en"_qs);
    OfflineBenchScope bench;
    seed(bench.db());

    sqlite3 *bare = nullptr;
    if (sqlite3_open_v2(bench.db().filePath().toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        qFatal("the bare connection did not open");

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *screen = new FixedAssetsScreen(*bench.scope, &window);
    layout->addWidget(screen);
    window.resize(1280, 900);
    window.show();
    until([&] {
        return screen->page()->view() == SearchableListPage::View::rows && screen->summarySection()->isVisible();
    });
    FixedAssetSearch &search = bench.scope->service<FixedAssetSearch>();

    // The two sides step through the same texts, each with its own count.
    const auto searchText = [](int round) {
        return QString::fromLatin1(kWords[round % 10]) + u' ' + QString::number(round % 9 + 1);
    };
    int screenRound = 0;
    int bareRound = 0;
    QListView *list = screen->listView();
    const FixedAssetListModel *model = screen->model();
    const auto viaScreen = [&] {
        // A new text every time, so nothing is answered from what the screen holds.
        const QString text = searchText(screenRound++);
        QElapsedTimer t;
        t.start();
        search.setText(text);
        until([&] {
            if (screen->page()->view() != SearchableListPage::View::rows || model->rowCount() == 0)
                return false;
            const FixedAssetModel *first = model->assetAt(0);
            return first && first->name.startsWith(text.section(u' ', 0, 0)) &&
                   screen->summarySection()->summary().totalCount == kAssets;
        });
        list->viewport()->repaint();
        return t.nsecsElapsed();
    };
    const auto viaBare = [&] { return bareQuery(bare, (u'%' + searchText(bareRound++) + u'%').toUtf8()); };
    std::vector<qint64> screenTimes, bareTimes;
    alternate(kWarmUp, kRounds, viaScreen, viaBare, screenTimes, bareTimes);
    sqlite3_close(bare);

    const double s = median(screenTimes);
    const double b = median(bareTimes);
    std::printf("fixed assets screen over %d assets, search keystroke to list and totals shown:\n", kAssets);
    std::printf("  screen  median %.3f ms (target < 100)\n  bare    median %.3f ms\n  ratio   %.2f (target <= 3)\n",
                s / 1e6, b / 1e6, s / b);
    return 0;
}
