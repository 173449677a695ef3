/*
 * Builds the pictures of the order cards and of the repair sheet from the seeded orders. Each
 * scene has two halves: a builder that fills the database and returns a page, and a prepare step
 * that runs once the page is shown at its final size. For the cards, the prepare step works out
 * the cell size from the real viewport width and waits for the rows. For the repair sheet, the
 * builder queues the opening and the prepare step waits until the sheet has loaded.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/providers/order_list_model.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "features/orders/ui/widgets/order_sync_actions_sheet.h"
#include "order_seed.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QUuid>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs the event loop until the condition holds, for 3 seconds at most. It does not report a
// timeout: the picture is then taken of whatever is on screen. The condition is tested before each
// pass, so it should be cheap.
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QWidget *page()
{
    auto *widget = new QWidget;
    widget->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(12, 12, 12, 0);
    return widget;
}

// The seeded orders as the list lays them out: one card a row, or a grid of two or three.
QWidget *cards(SceneContext &context)
{
    seedOrders(context.scope);
    QWidget *widget = page();
    auto *model = new OrderListModel(context.scope, widget);
    auto *view = new QListView(widget);
    // layOut() finds the view by this name and casts its model and delegate to the types set here,
    // so the three have to be changed together.
    view->setObjectName(QStringLiteral("orderCards"));
    view->setModel(model);
    view->setItemDelegate(new OrderCardDelegate(*model, view));
    view->setViewMode(QListView::ListMode);
    view->setFlow(QListView::LeftToRight);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setUniformItemSizes(true);
    view->setSpacing(0);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->viewport()->setAutoFillBackground(false);
    widget->layout()->addWidget(view);
    return widget;
}

void layOut(QWidget &window, bool grid)
{
    auto *view = window.findChild<QListView *>(QStringLiteral("orderCards"));
    auto *delegate = static_cast<OrderCardDelegate *>(view->itemDelegate());
    auto *model = static_cast<OrderListModel *>(view->model());
    const int spacing = 10;
    // With a viewport 376 wide this is 375. On a phone the grid cell is then 375 / 2 = 187 wide,
    // the card 177, and the cell height int(177 / 1.1) + 10 = 170. Two cells take 374, so both fit
    // in the row.
    const int width = view->viewport()->width() - 1;
    if (grid) {
        // Two columns on a phone (cell width to height 1.1), three on a desktop (0.78).
        const bool three = width >= 900;
        const int cellWidth = width / (three ? 3 : 2);
        const int cardWidth = cellWidth - spacing;
        delegate->setCell(QSize(cellWidth, int(cardWidth / (three ? 0.78 : 1.1)) + spacing), spacing);
    } else {
        delegate->setCell(QSize(width, OrderCardDelegate::listCellHeight(width, spacing, view)), spacing);
    }
    view->doItemsLayout();
    // Wait until the first 12 rows, or all of them if there are fewer, have their order, so that
    // no card is painted without its data.
    settleUntil([&] {
        if (model->status() != OrderListModel::Status::rows)
            return false;
        for (int row = 0; row < std::min(model->rowCount(), 12); ++row)
            if (!model->orderAt(row))
                return false;
        return true;
    });
    view->viewport()->update();
}

// The repair sheet over a plain page, for one of the seeded orders the server does not hold.
Scene repairScene(const char *name, std::function<QString(AppScope &, const SeededOrders &)> pick)
{
    return {QString::fromLatin1(name),
            [pick](SceneContext &context) {
                const SeededOrders seeded = seedOrders(context.scope);
                QWidget *widget = page();
                const QString id = pick(context.scope, seeded);
                auto reading = context.scope.appDatabase().select(OrdersTable{}, QStringLiteral("id = ?"), {id});
                // The order is read after pick has run, so a change that pick makes to the row is
                // already in the copy given to the sheet.
                const std::vector<Order> rows = QCoro::waitFor(reading);
                widget->setProperty("orderId", id);
                widget->setProperty("hasOrder", !rows.empty());
                if (!rows.empty()) {
                    AppScope *scope = &context.scope;
                    const Order order = rows.front();
                    // The call is queued because the page has neither its size nor a window on
                    // screen while the builder runs; the sheet opens once render() handles events.
                    // The order is captured by value, as the rows are gone by then.
                    QMetaObject::invokeMethod(
                        widget, [widget, scope, order] { OrderSyncActionsSheet::open(widget, *scope, order); },
                        Qt::QueuedConnection);
                }
                return widget;
            },
            [](QWidget &window) {
                settleUntil([&] {
                    auto *sheet = window.findChild<OrderSyncActionsSheet *>();
                    return sheet && sheet->isLoaded();
                });
            }};
}

} // namespace

// Order cards with every badge in the list and in the grids (standard and compact cells), and
// the repair sheet of an order never sent, one the server refused and one replaced by a copy.
void registerOrderCardScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("order-cards"), cards, [](QWidget &window) { layOut(window, false); }});
    registry.add({QStringLiteral("order-cards-grid"), cards, [](QWidget &window) { layOut(window, true); }});
    registry.add(repairScene("order-repair-unsent", [](AppScope &, const SeededOrders &s) { return s.unsent; }));
    registry.add(repairScene("order-repair-refused", [](AppScope &, const SeededOrders &s) { return s.rejected; }));
    registry.add(repairScene("order-repair-replaced", [](AppScope &scope, const SeededOrders &s) {
        const QString copy = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Starts from the refused order and overwrites its rejection, so this one row serves both
        // scenes. Each scene has its own database, so order-repair-refused still shows the seeded
        // reason.
        auto marking = scope.appDatabase().rawExecute(
            QStringLiteral("UPDATE orders SET rejected_at = ?, rejection_reason = ? WHERE id = ?"),
            {qint64(1765900000000), QStringLiteral("superseded_by:") + copy, s.rejected});
        QCoro::waitFor(marking);
        return s.rejected;
    }));
}
