// The account picker over 5,000 accounts (500 parents, 4,500 leaves): from a keystroke in the
// sheet's search to its list repainted with the answer, against the bare watched query the
// sheet runs for the same text (AccountRepository::watchAll to its first answer, nothing shown).
// Measured and baseline runs alternate, so both see the machine in the same state. Then a burst
// of keystrokes typed faster than the answers come: the list must end on the last text's answer.
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/accounts/data/account_repository.h"
#include "features/vouchers/ui/widgets/account_search_sheet.h"
#include "offline_bench_scope.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kParents = 500;
constexpr int kLeavesPerParent = 9;
constexpr int kRounds = 7;

void seed(OfflineBenchScope &b)
{
    auto seeded = b.db().transaction([](SqlConnection &c) {
        const char *types[] = {"asset", "liability", "equity", "revenue", "expense"};
        for (int p = 0; p < kParents; ++p) {
            const QString parent = u"p-%1"_qs.arg(p);
            const QString code = u"%1"_qs.arg(1000 + p);
            c.execute(u"INSERT INTO accounts (id, code, name, name_ar, type, nature, is_parent) VALUES (?, ?, ?, ?, ?, "
                      "'debit', 1)"_qs,
                      {parent, code, u"Group %1"_qs.arg(p), u"مجموعة %1"_qs.arg(p), QString::fromLatin1(types[p % 5])});
            for (int l = 0; l < kLeavesPerParent; ++l)
                c.execute(
                    u"INSERT INTO accounts (id, code, name, name_ar, type, nature, parent_id) VALUES (?, ?, ?, ?, "
                    "?, 'debit', ?)"_qs,
                    {u"a-%1-%2"_qs.arg(p).arg(l), code + QString::number(l), u"Account %1 %2"_qs.arg(p).arg(l),
                     u"حساب %1 %2"_qs.arg(p).arg(l), QString::fromLatin1(types[p % 5]), parent});
        }
    });
    QCoro::waitFor(seeded);
}

bool spin(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

void typeChar(QLineEdit *input, QChar c)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(input, &press);
}

double median(std::vector<double> v)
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
    AppTheme::apply(app, Brightness::Light);
    OfflineBenchScope bench;
    seed(bench);

    QWidget window;
    window.resize(420, 900);
    window.show();
    AccountSearchSheet *sheet = AccountSearchSheet::open(&window, *bench.scope);
    spin([&] { return !sheet->isLoading(); });
    QLineEdit *input = sheet->searchInput();
    AccountRepository &repository = bench.scope->service<AccountRepository>();

    // Typed one key at a time: each text extends the previous one, the way a search is typed.
    const QString typed[] = {u"1"_qs, u"10"_qs, u"101"_qs, u"1012"_qs, u"A"_qs, u"Ac"_qs, u"Acc"_qs, u"Account 4"_qs};
    std::vector<double> measured;
    std::vector<double> baseline;
    int resets = 0;
    QObject::connect(sheet->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    for (int round = 0; round < kRounds; ++round) {
        for (const QString &text : typed) {
            // The field holds the text so far; only a new start (the next round, the next word)
            // is set, and waited for, before the key.
            if (input->text() != text.chopped(1)) {
                const int before = resets;
                input->setText(text.chopped(1));
                spin([&] { return resets > before; });
            }

            const int start = resets;
            QElapsedTimer t;
            t.start();
            typeChar(input, text.back());
            spin([&] { return resets > start; });
            sheet->list()->viewport()->repaint();
            measured.push_back(double(t.nsecsElapsed()) / 1e6);

            bool answered = false;
            QElapsedTimer b;
            b.start();
            auto watch = repository.watchAll(text, [&](const std::vector<Account> &) { answered = true; });
            spin([&] { return answered; });
            baseline.push_back(double(b.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("account picker, 5,000 accounts, keystroke to repainted list: median %.2f ms, worst %.2f ms "
                "(%zu keystrokes)\n",
                median(measured), *std::max_element(measured.begin(), measured.end()), measured.size());
    std::printf("baseline, the same watched query alone:                      median %.2f ms, worst %.2f ms\n",
                median(baseline), *std::max_element(baseline.begin(), baseline.end()));

    // A burst: every key sent before any answer is in.
    input->clear();
    spin([&] { return !sheet->isLoading(); });
    QElapsedTimer burst;
    burst.start();
    for (const QChar c : u"Account 4"_qs)
        typeChar(input, c);
    const bool settled = spin([&] {
        return sheet->rowCount() > 0 && sheet->model()->index(0).data().toString().startsWith(u"Account 4"_qs) &&
               sheet->rowCount() == 999;
    });
    std::printf("burst of 9 keys: list on the last text's answer (%d rows) after %.2f ms: %s\n", sheet->rowCount(),
                double(burst.nsecsElapsed()) / 1e6, settled ? "yes" : "NO");
    return settled ? 0 : 1;
}
