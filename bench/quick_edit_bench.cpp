// The bulk edit grid with 1,000 loaded products in a 1280 by 800 window (offscreen platform):
//  - a keystroke in a selling-price cell, typed into the grid's editor as a user types: how long
//    the UI thread is held from the key to the repainted row, mark, badge and counts, against the
//    same keystroke in a bare line edit of the same window, alternating;
//  - saving 500 modified rows through the screen against 500 bare ProductRepository::update calls
//    with the same values, alternating, and the longest UI-thread block during the save, measured
//    as the lateness of a 1 ms timer.
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/db/app_database.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/theme/app_theme.h"
#include "core/utils/device_info.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_edit_model.h"
#include "features/products/ui/grid/product_grid_view.h"
#include "features/products/ui/screens/quick_product_edit_screen.h"
#include "offline_bench_scope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kProducts = 1000;
constexpr int kSaved = 500;
constexpr int kSaveRounds = 5;
constexpr int kKeystrokeRows = 40;
const char kTyped[] = "12.75";

using Bench = OfflineBenchScope;

void seed(Bench &b)
{
    auto seeded = b.scope->appDatabase().transaction([](SqlConnection &c) {
        for (int i = 0; i < kProducts; ++i)
            c.execute(u"INSERT INTO products (id, name, code, selling_price, purchase_price, quantity) "
                      "VALUES (?, ?, ?, ?, ?, ?)"_qs,
                      {u"p-%1"_qs.arg(i, 4, 10, QLatin1Char('0')), u"Product %1"_qs.arg(i, 4, 10, QLatin1Char('0')),
                       u"C%1"_qs.arg(i), 10.5 + i % 7, 7.25, double(i % 12)});
    });
    QCoro::waitFor(seeded);
}

void drain()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The longest gap between the ticks of a 1 ms timer while it runs, less the 1 ms it waits: how
// long the UI thread was held at most.
class BlockProbe
{
public:
    BlockProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return std::max(0.0, double(m_longest) / 1e6 - 1.0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void loadRows(QuickProductEditScreen &screen, int rows)
{
    screen.loadProducts();
    waitFor([&] { return !screen.isLoading(); });
    while (screen.model().rowCount() < rows && screen.hasMore()) {
        screen.loadMoreProducts();
        waitFor([&] { return !screen.isLoadingMore(); });
    }
    drain();
}

// Each key of kTyped into the editor, timed from the key press to the end of the work it caused,
// the repaint included.
std::vector<double> typeInto(QWidget *editor)
{
    std::vector<double> times;
    QElapsedTimer clock;
    for (const char *c = kTyped; *c; ++c) {
        clock.start();
        QTest::keyClick(editor, *c);
        drain();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Bench b;
    seed(b);
    QWidget window;
    window.setPalette(AppTheme::of(Brightness::Light).palette());
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *screen = new QuickProductEditScreen(*b.scope);
    column->addWidget(screen, 1);
    auto *bare = new QLineEdit(&window);
    column->addWidget(bare);
    window.resize(1280, 800);
    window.show();
    drain();
    loadRows(*screen, kProducts);
    ProductEditModel &model = screen->model();
    ProductGridView *grid = screen->grid();
    std::printf("loaded rows: %d\n", model.rowCount());

    // Keystrokes: rows spread over the grid, each typed in its editor, alternating with a bare
    // line edit typed the same keys.
    const int priceColumn = model.columnOf(u"sellingPrice");
    std::vector<double> gridKeys;
    std::vector<double> bareKeys;
    int followed = 0;
    for (int i = 0; i < kKeystrokeRows; ++i) {
        const int row = (i * 97) % model.rowCount();
        const QModelIndex cell = model.index(row, priceColumn);
        grid->scrollTo(cell);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        drain();
        QWidget *editor = grid->openEditor() ? grid->openEditor() : QApplication::focusWidget();
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        const int before = model.modifiedCount();
        const std::vector<double> typed = typeInto(editor);
        gridKeys.insert(gridKeys.end(), typed.begin(), typed.end());
        if (model.modifiedCount() == before + 1 && model.isModified(row))
            ++followed;
        grid->setFocus();
        drain();

        bare->setFocus();
        bare->clear();
        drain();
        const std::vector<double> baseline = typeInto(bare);
        bareKeys.insert(bareKeys.end(), baseline.begin(), baseline.end());
    }
    std::printf("keystroke in a price cell (%zu keys over %d rows): longest %.2f ms, median %.2f ms "
                "(target: longest <= 16 ms)\n",
                gridKeys.size(), kKeystrokeRows, *std::max_element(gridKeys.begin(), gridKeys.end()), median(gridKeys));
    std::printf("keystroke in a bare line edit, same window: longest %.2f ms, median %.2f ms\n",
                *std::max_element(bareKeys.begin(), bareKeys.end()), median(bareKeys));
    std::printf("rows whose mark and modified count followed the typing: %d of %d\n", followed, kKeystrokeRows);

    // Saves: the screen's 500 modified rows against 500 bare updates of the same values.
    ProductRepository &repository = b.scope->service<ProductRepository>();
    std::vector<double> screenMs;
    std::vector<double> bareMs;
    std::vector<double> screenBlocks;
    std::vector<double> bareBlocks;
    BlockProbe probe;
    for (int round = 0; round < kSaveRounds; ++round) {
        const QString price = u"%1.25"_qs.arg(20 + round);
        loadRows(*screen, kSaved);
        std::vector<std::pair<QString, ProductChanges>> writes;
        for (int row = 0; row < kSaved; ++row) {
            model.setData(model.index(row, priceColumn), price);
            writes.emplace_back(model.rowAt(row)->product().id, model.rowAt(row)->changes());
        }
        drain();

        const auto bareRound = [&] {
            probe.start();
            QElapsedTimer clock;
            clock.start();
            auto bareWrites = [&]() -> QCoro::Task<void> {
                for (const auto &[id, changes] : writes) {
                    auto written = repository.update(id, changes);
                    co_await written;
                }
            };
            QCoro::waitFor(bareWrites());
            bareMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            bareBlocks.push_back(probe.stopMs());
            drain();
        };
        const auto screenRound = [&] {
            bool finished = false;
            auto connection = QObject::connect(screen, &QuickProductEditScreen::saveFinished, [&] { finished = true; });
            probe.start();
            QElapsedTimer clock;
            clock.start();
            screen->saveChanges();
            waitFor([&] { return finished; });
            screenMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            screenBlocks.push_back(probe.stopMs());
            QObject::disconnect(connection);
            waitFor([&] { return !screen->isLoading(); });
            drain();
        };
        // Each goes first every other round, so neither always meets the other's leftovers.
        if (round % 2) {
            screenRound();
            bareRound();
        } else {
            bareRound();
            screenRound();
        }
        std::printf("round %d: 500 bare updates %.1f ms (longest block %.2f ms), save of 500 rows through the "
                    "screen %.1f ms (longest block %.2f ms)\n",
                    round + 1, bareMs.back(), bareBlocks.back(), screenMs.back(), screenBlocks.back());
    }
    const double ratio = median(screenMs) / median(bareMs);
    std::printf("median: bare %.1f ms, screen %.1f ms, ratio %.3f (target <= 1.1)\n", median(bareMs), median(screenMs),
                ratio);
    std::printf("longest UI-thread block during the screen's saves: %.2f ms (target <= 50 ms)\n",
                *std::max_element(screenBlocks.begin(), screenBlocks.end()));
    return 0;
}
