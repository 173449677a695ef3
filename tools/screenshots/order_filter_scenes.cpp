#include "order_seed.h"
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/date_time.h"
#include "features/orders/data/orders_filter_state.h"
#include "features/orders/ui/widgets/orders_active_chips.h"
#include "features/orders/ui/widgets/orders_filter_page.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QVBoxLayout>

namespace {

// Lets the watched counts and lists answer before the picture is taken.
void settleQueries()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// An empty window of the scene's size, with the shop's orders seeded, for the sheet to open over.
QWidget *seededWindow(SceneContext &context)
{
    const SeededOrders orders = seedOrders(context.scope);
    auto *w = new QWidget;
    w->setAutoFillBackground(true);
    w->setProperty("customers", orders.customers);
    w->setProperty("scope", QVariant::fromValue(static_cast<void *>(&context.scope)));
    return w;
}

AppScope &scopeOf(QWidget &host)
{
    return *static_cast<AppScope *>(host.property("scope").value<void *>());
}

// A filter a cashier might build at the end of a day: today's pending card and cash orders of one
// customer, from 100 up, a product by name, highest first.
OrdersFilterState busyFilter(const QStringList &customers)
{
    OrdersFilterState::Changes c;
    c.status = QStringLiteral("pending");
    c.paymentMethods = QStringList{QStringLiteral("cash"), QStringLiteral("card")};
    c.amountRange = AmountRange(100, 5000);
    c.productName = TextFilter(TextMatchMode::contains, QStringLiteral("قهوة"));
    if (!customers.isEmpty())
        c.customerIds = QStringList{customers.first()};
    c.sort = AmountSort::desc;
    return OrdersFilterState::empty().copyWith(c);
}

void openClosedSheet(QWidget &host)
{
    OrdersFilterPage::open(&host, scopeOf(host), OrdersFilterState::empty());
    settleQueries();
}

void openBusySheet(QWidget &host)
{
    OrdersFilterPage *page =
        OrdersFilterPage::open(&host, scopeOf(host), busyFilter(host.property("customers").toStringList()));
    for (const OrdersFilterPage::Section section :
         {OrdersFilterPage::Section::status, OrdersFilterPage::Section::customer,
          OrdersFilterPage::Section::paymentMethod, OrdersFilterPage::Section::amount})
        page->toggle(section);
    settleQueries();
}

// The chip row under the quick dates, with most parts of the filter set.
QWidget *chipRow(SceneContext &context)
{
    const SeededOrders orders = seedOrders(context.scope);
    auto *host = new QWidget;
    host->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 24, 0, 0);
    auto *chips = new OrdersActiveChips(context.scope, host);
    OrdersFilterState::Changes c;
    c.orderNumber = TextFilter(TextMatchMode::startsWith, QStringLiteral("A7"));
    c.status = QStringLiteral("confirmed");
    c.dateRange = DateRange::forDays(QDate::currentDate().addDays(-6), QDate::currentDate());
    if (!orders.customers.isEmpty())
        c.customerIds = QStringList{orders.customers.first()};
    c.productIds = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    c.categoryIds = QStringList{QStringLiteral("k")};
    c.paymentMethods = QStringList{QStringLiteral("cash"), QStringLiteral("bank_transfer")};
    c.sources = QStringList{QStringLiteral("pos"), QStringLiteral("online_store")};
    c.returnStatus = QStringLiteral("partial");
    c.couponFlag = TernaryFlag::yes;
    c.syncFlag = TernaryFlag::no;
    c.amountRange = AmountRange(99.6, std::nullopt);
    c.sort = AmountSort::asc;
    chips->setState(OrdersFilterState::empty().copyWith(c));
    layout->addWidget(chips);
    layout->addStretch(1);
    return host;
}

} // namespace

void registerOrderFilterScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("order-filter-sheet"), seededWindow, openClosedSheet});
    registry.add({QStringLiteral("order-filter-sheet-open"), seededWindow, openBusySheet});
    registry.add({QStringLiteral("order-active-chips"), chipRow, [](QWidget &) { settleQueries(); }});
}
