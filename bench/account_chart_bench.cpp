// The chart of accounts over 5,000 accounts in four levels (5 roots, 10 groups under each, 10
// sub-groups under each group, 9 leaves under each sub-group):
//  - route to the first completed paint of the chart's rows, against a bare tree view over the
//    same roots read by one bare statement, shown from nothing to its first completed paint;
//  - a shown leaf's balance changed by a write, from the write's start to the completed repaint
//    of its row, against the same write made bare (its commit alone, no query told of it).
// Measured and baseline runs alternate, so both see the machine in the same state.
#include "app/app_routes.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_store.h"
#include "core/sync/sync_engine.h"
#include "core/utils/device_info.h"
#include "features/accounts/providers/account_providers.h"
#include "features/accounts/ui/screens/account_list_screen.h"
#include "features/accounts/ui/widgets/account_tree_model.h"
#include "features/accounts/ui/widgets/account_tree_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 9;
const char *const kTypes[] = {"asset", "liability", "equity", "revenue", "expense"};

// Sees every event delivered, so it can tell when the delivery that painted a watched widget has
// returned: by then its children have painted and the frame has been flushed.
class PaintClockApp : public QApplication
{
public:
    using QApplication::QApplication;

    void arm(std::function<bool(QWidget *)> watched)
    {
        m_watched = std::move(watched);
        m_seen = false;
        m_doneNs = -1;
        m_clock.start();
    }
    void disarm() { m_watched = nullptr; }
    bool painted() const { return m_doneNs >= 0; }
    double paintedMs() const { return double(m_doneNs) / 1e6; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        const bool isPaint = event->type() == QEvent::Paint;
        if (m_watched && !m_seen && isPaint && receiver->isWidgetType() &&
            m_watched(static_cast<QWidget *>(receiver))) {
            m_seen = true;
            m_paintDepth = m_depth;
        }
        bool result = false;
        ++m_depth;
        try {
            result = QApplication::notify(receiver, event);
        } catch (...) {
            --m_depth;
            throw;
        }
        --m_depth;
        if (m_watched && m_seen && m_doneNs < 0 && !isPaint && m_depth < std::max(m_paintDepth, 1))
            m_doneNs = m_clock.nsecsElapsed();
        return result;
    }

private:
    std::function<bool(QWidget *)> m_watched;
    QElapsedTimer m_clock;
    int m_depth = 0;
    bool m_seen = false;
    qint64 m_doneNs = -1;
    int m_paintDepth = 0;
};

bool spin(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void seed(AppDatabase &db)
{
    auto seeded = db.transaction([](SqlConnection &c) {
        int made = 0;
        auto add = [&](const QString &id, const QString &code, const char *type, const std::optional<QString> &parent,
                       bool isParent) {
            const double balance = (made % 7 == 0 ? -1.0 : 1.0) * double((made * 37) % 100000) / 10.0;
            c.execute(u"INSERT INTO accounts (id, code, name, name_ar, type, nature, parent_id, is_parent, "
                      "current_balance, opening_balance, created_at) VALUES (?, ?, ?, ?, ?, 'debit', ?, ?, ?, ?, ?)"_qs,
                      {id, code, u"Account %1"_qs.arg(code), u"حساب %1"_qs.arg(code), QString::fromLatin1(type),
                       parent ? SqlValue(*parent) : SqlValue(), qint64(isParent), balance, balance,
                       qint64(1700000000 + made)});
            ++made;
        };
        for (int r = 0; r < 5; ++r) {
            const QString root = u"r%1"_qs.arg(r);
            add(root, u"%1"_qs.arg(r + 1), kTypes[r], std::nullopt, true);
            for (int g = 0; g < 10; ++g) {
                const QString group = u"%1-%2"_qs.arg(root).arg(g);
                add(group, u"%1%2"_qs.arg(r + 1).arg(g), kTypes[r], root, true);
                for (int s = 0; s < 10; ++s) {
                    const QString sub = u"%1-%2"_qs.arg(group).arg(s);
                    add(sub, u"%1%2%3"_qs.arg(r + 1).arg(g).arg(s), kTypes[r], group, true);
                    for (int l = 0; l < 9; ++l)
                        add(u"%1-%2"_qs.arg(sub).arg(l), u"%1%2%3%4"_qs.arg(r + 1).arg(g).arg(s).arg(l), kTypes[r], sub,
                            false);
                }
            }
        }
        return made;
    });
    const int made = QCoro::waitFor(seeded);
    if (made != 5055)
        qFatal("seeded %d accounts", made);
}

struct Bench
{
    QTemporaryDir dir;
    std::unique_ptr<AppScope> scope;

    Bench()
    {
        auto preferences = std::make_unique<SettingsPreferences>(dir.filePath(QStringLiteral("bench.ini")));
        DeviceInfo::init(*preferences);
        scope = std::make_unique<AppScope>(dir.path(), std::move(preferences), std::make_unique<MemorySecureStore>());
        scope->syncEngine().pause();
        QCoro::waitFor(scope->authNotifier().setAuth(QStringLiteral("bench.localhost:9"), QStringLiteral("token")));
        CurrentUserProfile profile;
        profile.serverId = 7;
        profile.name = QStringLiteral("Mona");
        profile.roleId = 1;
        scope->currentUserProfile().setProfile(profile);
        seed(scope->appDatabase());
    }
};

struct Window
{
    QWidget widget;
    std::unique_ptr<Router> router;
    explicit Window(AppScope &scope) : router(AppRoutes::makeRouter(scope))
    {
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        widget.resize(1280, 800);
        widget.show();
        router->go(QStringLiteral("/dashboard"));
        spin([&] { return router->currentPage() != nullptr; });
        QCoreApplication::processEvents();
    }
    // The chart the router shows now. A page it has left stays a hidden child of its page stack
    // until its deferred deletion, so a search of the window's children may find that one.
    AccountListScreen *chart() const
    {
        QWidget *page = router->currentPage();
        auto *screen = qobject_cast<AccountListScreen *>(page);
        return screen || !page ? screen : page->findChild<AccountListScreen *>();
    }
};

// Away from the chart, and the chart left behind deleted, as the event loop would delete it
// before the next route: nothing of it is left to slow down or to be found by the next visit.
void leaveChart(Window &window)
{
    const QPointer<AccountListScreen> left = window.chart();
    window.router->go(QStringLiteral("/dashboard"));
    if (!spin([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return left.isNull();
        }))
        qFatal("the chart left behind was never deleted");
    QCoreApplication::processEvents();
}

// From the route's start to the chart's first rows painted. The rows are painted at once as
// soon as the screen holds them, so the figure does not wait for the platform's next frame.
double chartFirstFrame(PaintClockApp &, Window &window)
{
    leaveChart(window);
    QElapsedTimer t;
    t.start();
    window.router->go(QStringLiteral("/accounts"));
    const bool shown = spin([&] {
        AccountListScreen *chart = window.chart();
        return chart && chart->page() == AccountListScreen::Page::rows;
    });
    if (!shown)
        qFatal("the chart never showed its rows");
    window.chart()->view()->viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

// A bare tree view over the roots read by one statement, from nothing to its first paint.
double bareFirstFrame(PaintClockApp &, AppDatabase &db, QWidget &host)
{
    QElapsedTimer t;
    t.start();
    auto read = db.run([](SqlConnection &c) {
        return c.select<AccountsTable>(u"active = 1 AND parent_id IS NULL"_qs, {}, u"type, code, name"_qs);
    });
    const std::vector<Account> roots = QCoro::waitFor(read);
    QStandardItemModel model;
    for (const Account &a : roots)
        model.appendRow(new QStandardItem(a.code + u"  "_qs + a.name));
    auto *view = new QTreeView(&host);
    view->setModel(&model);
    view->setGeometry(host.rect());
    view->show();
    view->viewport()->repaint();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    delete view;
    return ms;
}

void expandPath(Window &window, const QStringList &ids)
{
    AccountListScreen *chart = window.chart();
    for (const QString &id : ids) {
        AccountTreeModel *model = chart->treeModel();
        spin([&] { return model->indexOf(id).data(AccountRowRoles::childCount).toInt() > 0; });
        const QModelIndex at = model->indexOf(id);
        model->setExpanded(at, true);
        chart->view()->setExpanded(at, true);
        spin([&] { return model->rowCount(model->indexOf(id)) > 0; });
    }
    QCoreApplication::processEvents();
}

// From the write's start to the changed row repainted, painted at once as soon as the chart
// holds the new balance.
double shownChange(PaintClockApp &, Window &window, AppDatabase &db, const QString &id, double balance)
{
    AccountListScreen *chart = window.chart();
    AccountTreeModel *model = chart->treeModel();
    QElapsedTimer t;
    t.start();
    auto written = db.rawExecute(u"UPDATE accounts SET current_balance = ? WHERE id = ?"_qs, {balance, id},
                                 {QStringLiteral("accounts")});
    QCoro::waitFor(written);
    const bool changed = spin([&] { return model->indexOf(id).data(AccountRowRoles::balance).toDouble() == balance; });
    if (!changed)
        qFatal("the changed row never showed its balance");
    chart->view()->viewport()->repaint();
    return double(t.nsecsElapsed()) / 1e6;
}

double bareWrite(AppDatabase &db, const QString &id, double balance)
{
    QElapsedTimer t;
    t.start();
    auto written = db.rawExecute(u"UPDATE accounts SET opening_balance = ? WHERE id = ?"_qs, {balance, id});
    QCoro::waitFor(written);
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PaintClockApp app(argc, argv);
    Bench bench;
    AppDatabase &db = bench.scope->appDatabase();
    Window window(*bench.scope);
    QWidget bareHost;
    bareHost.resize(1280, 800);
    bareHost.show();

    // Not counted: the first of each loads fonts, styles and the file's pages.
    const double coldChart = chartFirstFrame(app, window);
    bareFirstFrame(app, db, bareHost);
    std::vector<double> charts, bares;
    for (int round = 0; round < kRounds; ++round) {
        charts.push_back(chartFirstFrame(app, window));
        bares.push_back(bareFirstFrame(app, db, bareHost));
    }
    std::printf("chart of 5055 accounts, route to first completed paint: %.1f ms median of %d (first %.1f ms); "
                "bare tree of the roots: %.1f ms; limit 200 ms\n",
                median(charts), kRounds, coldChart, median(bares));

    chartFirstFrame(app, window);
    expandPath(window, {u"r0"_qs, u"r0-0"_qs, u"r0-0-0"_qs});
    const QString leaf = u"r0-0-0-4"_qs;
    shownChange(app, window, db, leaf, 1.5);
    std::vector<double> changes, writes;
    for (int round = 0; round < kRounds; ++round) {
        changes.push_back(shownChange(app, window, db, leaf, -100.0 - round));
        writes.push_back(bareWrite(db, leaf, double(round)));
    }
    std::printf("a shown account's balance written, write start to repainted row: %.1f ms median of %d "
                "(%d children queries live); the bare write: %.1f ms; limit 50 ms\n",
                median(changes), kRounds, bench.scope->service<AccountChildrenStreams>().watchedCount(),
                median(writes));
    return 0;
}
