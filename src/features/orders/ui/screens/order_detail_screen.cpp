/*
 * Builds the page of one order as a column of cards and runs its three actions. reload() reads the
 * order into m_shown, and showOrder() turns that into either the missing page or a fresh set of
 * widgets, so a change is shown by building the page again, not by updating cards. Reprint and
 * status change work from m_shown, while the refund needs just the id. The two actions that wait
 * are coroutines the screen may not outlive, so they test a QPointer before going on with its
 * members.
 */
#include "features/orders/ui/screens/order_detail_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/order_text.h"
#include "features/orders/providers/order_receipt.h"
#include "features/orders/providers/order_status_flow.h"
#include "features/orders/ui/widgets/order_billing_summary_card.h"
#include "features/orders/ui/widgets/order_customer_card.h"
#include "features/orders/ui/widgets/order_detail_action_bar.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_info_card.h"
#include "features/orders/ui/widgets/order_items_card.h"
#include "features/orders/ui/widgets/order_payment_info_card.h"
#include "features/orders/ui/widgets/order_payment_summary_card.h"
#include "features/orders/ui/widgets/order_status_dialog.h"
#include "features/orders/ui/widgets/order_status_header_card.h"
#include "features/pos/ui/widgets/interface_messages.h"
#include "features/pos/ui/widgets/print_dialog.h"
#include "features/settings/providers/print_settings_providers.h"
#include "features/settings/providers/receipt_settings.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_record_page.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QScrollArea>

OrderDetailScreen::OrderDetailScreen(AppScope &scope, QString orderId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(orderId)),
      m_page(new VRecordPage(u"orderDetail"_qs, {VShimmerType::list, 6, true}, this))
{
    setObjectName(QStringLiteral("orderDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(
        this, OrderDetailLooks::pick(this, u"Order #"_qs, u"طلب #"_qs) + OrderText::referenceNumber(m_id),
        u"orderDetailBack"_qs, u"orderDetailTitle"_qs);
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    m_page->setOnReload([this] { reload(); });
    m_page->follow(scope.appDatabase(), {u"orders"_qs, u"order_items"_qs});
    reload();
}

OrderDetailScreen::~OrderDetailScreen() = default;

OrderDetailScreen::View OrderDetailScreen::view() const
{
    return m_page->viewAs(View::order);
}

void OrderDetailScreen::reload()
{
    // The read fills m_shown, and showOrder() then draws from it. An order that was not found
    // leaves m_shown empty, which showOrder() turns into the missing page.
    m_page->read(
        m_shown, [this] { return m_scope.service<OrderRepository>().getOrderWithItems(m_id); },
        [this] { showOrder(); });
}

OrderDetailActionBar *OrderDetailScreen::actions() const
{
    // The bar belongs to the order's page, which any other page replaces.
    return view() == View::order ? m_actions : nullptr;
}

void OrderDetailScreen::showOrder()
{
    // Both pointers lead into the page about to be replaced, so they are dropped first; the
    // missing page sets no new ones.
    m_actions = nullptr;
    m_infoRow = nullptr;
    if (!m_shown) {
        m_page->showMissing(u"orderDetailEmpty"_qs,
                            OrderDetailLooks::pick(this, u"No orders found"_qs, u"لا توجد طلبات"_qs), VIcons::invoice);
        return;
    }
    m_page->showRecord(buildOrder(*m_shown));
}

QWidget *OrderDetailScreen::buildOrder(const OrderWithItems &shown)
{
    const Order &order = shown.order;
    // Created without a parent: the caller passes the returned widget on to the record page.
    // Everything below hangs under this scroll area and goes with it.
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("orderDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("orderDetailBody"));
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    const int side = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(side, side, side, side);
    column->setSpacing(16);

    column->addWidget(new OrderStatusHeaderCard(order, body));
    column->addWidget(new OrderPaymentSummaryCard(order.orderAmount, order.paidAmount, body));
    // A sale without a customer has either no id or an empty one; both leave the card out.
    if (order.customerId && !order.customerId->isEmpty())
        column->addWidget(new OrderCustomerCard(m_scope, *order.customerId, body));

    m_infoRow = new QBoxLayout(QBoxLayout::TopToBottom);
    m_infoRow->setSpacing(12);
    // The equal stretch of 1 gives both cards the same share of a row, and the top alignment keeps
    // the shorter one from being stretched to the height of the other.
    m_infoRow->addWidget(new OrderInfoCard(order, body), 1, Qt::AlignTop);
    m_infoRow->addWidget(new OrderPaymentInfoCard(order, body), 1, Qt::AlignTop);
    column->addLayout(m_infoRow);
    // The row starts out vertical and a rebuild need not bring a resize, so the direction is set
    // here as well as in resizeEvent().
    arrangeInfoCards();

    column->addWidget(new OrderItemsCard(shown.items, body));

    OrderBillingSummaryCard::Figures bill;
    double itemsTax = 0;
    double itemsDiscount = 0;
    for (const OrderItem &item : shown.items) {
        // Price times quantity before tax and discount: 3 units at 20 add 60, whatever discount
        // the line carries.
        bill.subtotal += item.price * item.quantity;
        itemsTax += item.tax;
        itemsDiscount += item.discount;
        bill.profit += OrderItemsCard::lineProfit(item);
    }
    // The lines' own sums when they carry any, else the order's stored totals.
    bill.tax = itemsTax > 0 ? itemsTax : order.totalTax;
    // Chosen apart from the tax, so the two may come from different places: lines with 15 tax and
    // no discount show 15 beside the order's stored discount.
    bill.discount = itemsDiscount > 0 ? itemsDiscount : order.totalDiscount;
    bill.couponDiscount = order.couponDiscount;
    bill.orderAmount = order.orderAmount;
    bill.paidAmount = order.paidAmount;
    column->addWidget(new OrderBillingSummaryCard(bill, body));

    column->addSpacing(8);
    // The callbacks stand in the order reprint, status change, refund. The tasks of the last two
    // are dropped; a QCoro task starts at once and runs on without its handle.
    m_actions = new OrderDetailActionBar(order.orderStatus,
                                         {[this] { reprint(); }, [this] { changeStatus(); }, [this] { openRefund(); }},
                                         body);
    column->addWidget(m_actions);
    column->addStretch(1);
    return scroll;
}

void OrderDetailScreen::arrangeInfoCards()
{
    // Resizes also arrive before the first order is read and while another page is shown, when
    // there is no row to turn.
    if (!m_infoRow)
        return;
    // Side by side, each half the width, from the tablet width up; one under the other below it.
    m_infoRow->setDirection(ResponsiveContext::isTablet(this) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void OrderDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeInfoCards();
}

void OrderDetailScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts follow the interface language, which arrives as a change of direction.
    if (event->type() == QEvent::LayoutDirectionChange && view() == View::order)
        showOrder();
}

// Asks for one of the statuses that may follow the present one, writes it, then reads the order
// again. Ends quietly when the dialog is dismissed.
QCoro::Task<void> OrderDetailScreen::changeStatus()
{
    if (!m_shown)
        co_return;
    QPointer<OrderDetailScreen> self(this);
    // Copied before the wait, since a reload while the dialog is open may replace m_shown.
    const QString id = m_shown->order.id;
    const QStringList next = OrderStatusFlow::successors(m_shown->order.orderStatus);
    // A status with no successor is final, so no empty dialog is opened.
    if (next.isEmpty())
        co_return;
    auto asking = OrderStatusDialog::ask(this, next);
    const std::optional<QString> picked = co_await asking;
    if (!picked || !self)
        co_return;
    // The repository belongs to the scope, which outlives this screen.
    OrderRepository &orders = m_scope.service<OrderRepository>();
    // The error becomes text inside the handler, while the exception is still the current one;
    // showing it waits until the screen is known to exist.
    std::optional<QString> failure;
    try {
        auto updating = orders.updateStatus(id, *picked);
        co_await updating;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // A screen left meanwhile says nothing; the order list follows the table by itself.
    if (!self)
        co_return;
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    if (failure) {
        // A screen that exists but is hidden, for instance under another page, shows no message.
        if (isVisible())
            VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, VSnackBarKind::error);
        co_return;
    }
    // Done even when the screen is hidden, so it has the new status when it is seen again.
    reload();
    if (isVisible())
        VSnackBar::show(this, tr(u"Status updated successfully"_qs, u"تم تحديث الحالة بنجاح"_qs));
}

// Prints the order as last read, without going back to the database. Each call replaces
// m_lastReceipt, also when the user then closes the dialog without printing.
void OrderDetailScreen::reprint()
{
    if (!m_shown)
        return;
    const ReceiptSettings settings =
        ReceiptSettings::read(m_scope.service<PrintSettingsProviders>(), ResponsiveContext::isRtl(this));
    // The captions and the payment's name follow the interface language, whatever direction the
    // receipt-language setting gives the page.
    const AppLocalizations &messages = InterfaceMessages::of(this);
    m_lastReceipt = OrderReceipt::build(m_shown->order, m_shown->items, settings, ReceiptLabels::fromL10n(messages),
                                        messages.isEnglish());
    PrintDialog::open(this, m_scope, *m_lastReceipt);
}

// Opens the refund screen for this order and waits until it is left. The route's result decides
// what follows: a valid value reloads the order, an invalid one, as when the user just goes back,
// leaves the page as it is.
QCoro::Task<void> OrderDetailScreen::openRefund()
{
    Router *router = Router::of(this);
    if (!router)
        co_return;
    QPointer<OrderDetailScreen> self(this);
    auto refunding = router->pushNamed(u"refund"_qs, {{u"id"_qs, m_id}});
    const QVariant refunded = co_await refunding;
    // A refund written there changed this order's standing (and maybe its status).
    if (self && refunded.isValid())
        self->reload();
}
