// The sold goods report of 10,000 lines from the loopback server (on a thread of its own): from
// the screen asking, as its route makes it, to the list's first paint with the lines in it, in a
// 1280 by 800 window (offscreen). A 1 ms timer on the interface thread notes the longest gap
// between its ticks over that time: how long the thread was held. Against it, in the same run
// and alternating, the bare request and JSON read of the same reply through the same client.
// Targets: under 500 ms to the painted list; no block over 16 ms.
#include "core/api/http_client.h"
#include "core/api/http_response.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/sold_goods_repository.h"
#include "features/reports/providers/goods_report_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/screens/sold_goods_screen.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "longest_gap.h"
#include "signed_in_bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kOrders = 2000;
constexpr int kLinesPerOrder = 5;
constexpr int kRounds = 7;

using json = nlohmann::ordered_json;

void seed(SignedInBench &b)
{
    QMetaObject::invokeMethod(
        &b.loopback.anchor,
        [&b] {
            PushStore &store = b.loopback.server->state().tenant(b.loopback.demo.subdomain)->push;
            const std::string now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
            for (int o = 0; o < kOrders; ++o) {
                json lines = json::array();
                for (int l = 0; l < kLinesPerOrder; ++l)
                    lines.push_back({{"product_id", 1 + (o * 7 + l) % 300},
                                     {"product_name", "Product " + std::to_string((o * 7 + l) % 300)},
                                     {"quantity", double(1 + l)},
                                     {"price", 2.5 + l},
                                     {"total_tax", 0.0},
                                     {"total_discount", 0.0}});
                store.insert(u"order"_qs, {{"order_status", o % 10 == 0 ? "pending" : "completed"},
                                           {"source", "pos"},
                                           {"order_date", now},
                                           {"order_details", std::move(lines)}});
            }
        },
        Qt::BlockingQueuedConnection);
}

// Runs the event loop until done() holds; the longest gap between ticks of a 1 ms timer.
// Notes the first paint of the list's viewport once it holds rows.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    QListView *list = nullptr;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && list && watched == list->viewport() && list->model()->rowCount() > 0)
            painted = true;
        return false;
    }
};

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLocalizations::setActive(u"en"_qs);
    AppTheme::apply(app, Brightness::Light);
    SignedInBench b;
    seed(b);
    AppScope &scope = *b.scope;
    const QString path = SoldGoodsRepository::pathFor(std::nullopt, std::nullopt);

    std::vector<qint64> painted;
    std::vector<qint64> bare;
    std::vector<qint64> blocks;
    int rows = 0;
    for (int round = 0; round < kRounds + 1; ++round) {
        // The bare request and read of the same reply.
        QElapsedTimer t;
        t.start();
        std::shared_ptr<HttpClient> client = scope.tenantHttpClient();
        const HttpResponse response = QCoro::waitFor(client->send(HttpRequest::get(path)));
        const std::optional<json> body = response.json();
        const qint64 bareMs = t.elapsed();

        // The screen from nothing kept to its painted list.
        scope.service<ReportState>().kept<SoldGoodsFigures>().drop();
        QWidget window;
        window.resize(1280, 800);
        window.show();
        PaintWatch watch;
        t.restart();
        auto *screen = new SoldGoodsScreen(scope, &window);
        watch.list = screen->list();
        screen->list()->viewport()->installEventFilter(&watch);
        screen->resize(window.size());
        screen->show();
        const qint64 block = longestGap([&] { return watch.painted; });
        const qint64 paintedMs = t.elapsed();
        rows = screen->model()->rowCount();
        if (round == 0 || !body)
            continue; // warm-up
        painted.push_back(paintedMs);
        bare.push_back(bareMs);
        blocks.push_back(block);
        std::printf("round %d: painted list %lld ms (bare request and read %lld ms), longest UI block %lld ms\n", round,
                    paintedMs, bareMs, block);
    }
    std::printf("sold goods, %d lines: request to painted list median %lld ms (target < 500), bare request and JSON "
                "read median %lld ms, ratio %.2f; longest UI block %lld ms (target <= 16)\n",
                rows, median(painted), median(bare), double(median(painted)) / double(std::max<qint64>(1, median(bare))),
                *std::max_element(blocks.begin(), blocks.end()));
    return 0;
}
