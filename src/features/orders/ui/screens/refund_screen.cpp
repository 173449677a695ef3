/*
 * Reads one order, offers its lines for refund and writes the refund the user confirms.
 * Construction starts load, which ends in showOrder; that shows either a notice or the form, and
 * with the form it starts loadRefunded. Ticks and quantities live in the screen, while the reason
 * and the busy flag live in the RefundFormState service, whose changed signal also leads to
 * refresh. After a change, refresh recomputes lines, totals and the submit button from that state.
 * Submitting stays disabled until loadRefunded has succeeded, and submit checks the same
 * conditions again before it asks and writes.
 */
#include "features/orders/ui/screens/refund_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/data/refund_repository.h"
#include "features/orders/providers/refund_form_state.h"
#include "features/orders/providers/refund_selection.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/refund_line_card.h"
#include "features/orders/ui/widgets/refund_order_header.h"
#include "features/orders/ui/widgets/refund_summary_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_record_page.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace {
// Plain char16_t pointers let the table be constexpr, which QString members would not; buildForm
// turns them into strings.
struct ReasonText
{
    RefundReason reason;
    const char16_t *english;
    const char16_t *arabic;
};

// The order here is the order in the reason box. Each entry is stored with its enum value as item
// data and looked up by that value, so rows can be moved without changing which reason is
// selected.
constexpr ReasonText reasons[] = {
    {RefundReason::customerRequest, u"Customer Request", u"طلب العميل"},
    {RefundReason::defective, u"Defective", u"منتج معيب"},
    {RefundReason::wrongItem, u"Wrong Item", u"منتج خاطئ"},
    {RefundReason::priceError, u"Price Error", u"خطأ في السعر"},
    {RefundReason::other, u"Other", u"أخرى"},
};
} // namespace

// The signal is connected before load starts, because a QCoro task runs at once up to its first
// suspension. A change that arrives before the form is built does no harm, as refresh returns
// early while m_submit is null.
RefundScreen::RefundScreen(AppScope &scope, QString orderId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_orderId(std::move(orderId)),
      m_page(new VRecordPage(u"refund"_qs, {VShimmerType::list, 6, true}, this)), m_note(new VTextController(this))
{
    setObjectName(QStringLiteral("refundScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, OrderDetailLooks::pick(this, u"Refund Order"_qs, u"استرجاع طلب"_qs),
                                    u"refundBack"_qs, u"refundTitle"_qs);
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    m_page->setOnReload([this] { load(); });
    connect(&m_scope.service<RefundFormState>(), &RefundFormState::changed, this, &RefundScreen::refresh);
    load();
}

RefundScreen::~RefundScreen() = default;

RefundScreen::View RefundScreen::view() const
{
    return m_page->viewAs(m_shownView);
}

QCoro::Task<void> RefundScreen::load()
{
    return m_page->read(
        m_order, [this] { return m_scope.service<OrderRepository>().getOrderWithItems(m_orderId); },
        [this] { showOrder(); });
}

// Runs after the order has been read. The checks go from no order, to cancelled, to refunded, and
// just an order that passes all of them gets a form and has its earlier refunds read.
void RefundScreen::showOrder()
{
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    if (!m_order) {
        m_page->showMissing(u"refundEmpty"_qs, tr(u"No orders found"_qs, u"لا توجد طلبات"_qs), VIcons::invoice);
        return;
    }
    const auto notice = [&](View view, const QString &title, const VIconData &icon) {
        m_shownView = view;
        m_page->showRecord(VRecordPage::notice(u"refundEmpty"_qs, title, icon));
    };
    if (m_order->order.orderStatus == u"cancelled") {
        notice(View::cancelled, tr(u"Cannot refund a cancelled order"_qs, u"لا يمكن استرجاع طلب ملغي"_qs),
               VIcons::block);
        return;
    }
    if (m_order->order.orderStatus == u"refunded") {
        notice(View::refunded, tr(u"This order has already been fully refunded"_qs, u"تم استرجاع هذا الطلب بالكامل"_qs),
               VIcons::check);
        return;
    }
    // Must be set before refresh runs, since refresh does nothing unless view() reports the form.
    m_shownView = View::form;
    m_page->showRecord(buildForm());
    // Fills the cards and the summary at once, so the form is usable while the earlier refunds are
    // still being read; the refresh at the end of loadRefunded corrects the remaining quantities.
    refresh();
    loadRefunded();
}

// Reads how much of each product was refunded before, one product after another, and publishes the
// result in a single step. The flag set at the start keeps a second call from running alongside
// the first.
QCoro::Task<void> RefundScreen::loadRefunded()
{
    if (m_refundedLoading || !m_order)
        co_return;
    m_refundedLoading = true;
    // The screen can be destroyed while a read is suspended. The guarded pointer is tested after
    // each await, before any member is touched again.
    QPointer<RefundScreen> self(this);
    RefundRepository &refunds = m_scope.service<RefundRepository>();
    const QString orderId = m_orderId;
    QStringList products;
    // Refunded quantities are kept per product, not per line, so a product sold on several lines
    // is asked for once: lines with products A, B, A give two reads.
    for (const OrderItem &item : m_order->items)
        if (!products.contains(item.productId))
            products << item.productId;
    // Collected locally so that a failure halfway leaves m_refundedByProduct untouched. If the
    // second of three reads throws, the first result is dropped with the rest.
    QHash<QString, double> refunded;
    try {
        for (const QString &product : products) {
            auto reading = refunds.getRefundedQuantity(orderId, product);
            refunded.insert(product, co_await reading);
            if (!self)
                co_return;
        }
    } catch (...) {
        // The form stays closed to writing (see refresh) and says why.
        if (self)
            VSnackBar::show(this,
                            OrderDetailLooks::pick(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                                ResponsiveContext::currentFailure(this),
                            VSnackBarKind::error);
        co_return;
    }
    if (!self)
        co_return;
    // The map is stored before the flag and the refresh, because refresh enables submitting on the
    // flag and derives the remaining quantities from the map.
    m_refundedByProduct = refunded;
    m_refundedLoaded = true;
    refresh();
}

QWidget *RefundScreen::buildForm()
{
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("refundForm"));
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);

    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("refundScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setAutoFillBackground(false);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    const int side = int(ResponsiveContext::contentPadding(this));
    column->setContentsMargins(side, side, side, side);
    column->setSpacing(12);

    column->addWidget(new RefundOrderHeader(m_order->order, body));
    column->addSpacing(4);
    column->addWidget(OrderDetailLooks::text(tr(u"Select items to refund"_qs, u"اختر العناصر للاسترجاع"_qs),
                                             AppTypeScale::titleMedium, body, 700));
    // Each build makes new cards, so the old pointers are dropped first. Card i must stay paired
    // with m_order->items[i]: the callbacks below pass that index to toggle and choose, and
    // refresh relies on it too.
    m_lines.clear();
    for (int i = 0; i < int(m_order->items.size()); ++i) {
        auto *card = new RefundLineCard(
            m_order->items[std::size_t(i)], [this, i](bool on) { toggle(i, on); },
            [this, i](int quantity) { choose(i, quantity); }, body);
        card->setObjectName(u"refundLine:"_qs + QString::number(i));
        m_lines << card;
        column->addWidget(card);
    }

    column->addSpacing(4);
    auto *reasonColumn = new QVBoxLayout;
    reasonColumn->setSpacing(6);
    reasonColumn->addWidget(
        OrderDetailLooks::muted(tr(u"Refund Reason"_qs, u"سبب الاسترجاع"_qs), AppTypeScale::labelMedium, body, 600));
    m_reason = new QComboBox(body);
    m_reason->setObjectName(QStringLiteral("refundReason"));
    m_reason->setMinimumHeight(44);
    m_reason->setPlaceholderText(tr(u"Refund Reason"_qs, u"سبب الاسترجاع"_qs));
    for (const ReasonText &r : reasons)
        m_reason->addItem(tr(QString::fromUtf16(r.english), QString::fromUtf16(r.arabic)), int(r.reason));
    // The reason is held by the service rather than the box, so a newly built form shows the one
    // already chosen; with none, index -1 leaves the placeholder visible.
    const std::optional<RefundReason> &kept = m_scope.service<RefundFormState>().reason();
    m_reason->setCurrentIndex(kept ? m_reason->findData(int(*kept)) : -1);
    // QComboBox emits activated for the user's choices only. When refresh sets the index from the
    // service, nothing is written back, so the two cannot trigger each other in a loop.
    connect(m_reason, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_scope.service<RefundFormState>().setReason(RefundReason(m_reason->itemData(index).toInt()));
    });
    reasonColumn->addWidget(m_reason);
    column->addLayout(reasonColumn);

    m_noteField = new VTextField(tr(u"Refund Note (optional)"_qs, u"ملاحظة الاسترجاع (اختياري)"_qs), m_note, body);
    m_noteField->setObjectName(QStringLiteral("refundNote"));
    m_noteField->setMaxLines(3);
    column->addWidget(m_noteField);

    m_summary = new RefundSummaryCard(body);
    column->addWidget(m_summary);
    column->addStretch(1);
    // The scroll area takes all spare height and the bottom bar is added beside it, not inside it,
    // so the submit button stays in view however many lines the order has.
    pageColumn->addWidget(scroll, 1);

    auto *bottom = new QWidget(page);
    bottom->setObjectName(QStringLiteral("refundBottomBar"));
    auto *bottomRow = new QVBoxLayout(bottom);
    bottomRow->setContentsMargins(side, 10, side, 12);
    // Created without a press handler; refresh installs or removes it as the conditions for
    // submitting change.
    m_submit = new VButton(tr(u"Process Refund"_qs, u"معالجة الاسترجاع"_qs), VButtonVariant::danger, VButtonSize::lg,
                           bottom);
    m_submit->setObjectName(QStringLiteral("refundSubmit"));
    m_submit->setDsIcon(VIcons::exchange);
    m_submit->setFullWidth(true);
    m_submit->setMinimumHeight(48);
    bottomRow->addWidget(m_submit);
    pageColumn->addWidget(bottom);
    return page;
}

// Recomputed from the order, the refunded map and the user's choices on each call, so the result
// never depends on what the cards last displayed. Without an order it is empty.
std::vector<RefundItem> RefundScreen::selectedItems() const
{
    if (!m_order)
        return {};
    const std::vector<RefundSelection::Line> lines = RefundSelection::lines(m_order->items, m_refundedByProduct);
    return RefundSelection::items(m_order->items, lines, m_ticked, m_chosen);
}

// Brings the whole form in line with the current state. It is safe to call at any time, since it
// returns unless an order is loaded and its form is showing.
void RefundScreen::refresh()
{
    if (view() != View::form || !m_order || !m_submit)
        return;
    const std::vector<RefundSelection::Line> lines = RefundSelection::lines(m_order->items, m_refundedByProduct);
    for (int i = 0; i < m_lines.size() && i < int(lines.size()); ++i) {
        const OrderItem &item = m_order->items[std::size_t(i)];
        const RefundSelection::Line &line = lines[std::size_t(i)];
        // A line the user has not touched has no entry in either map and shows as unticked with a
        // quantity of 1.
        m_lines[i]->setState({m_ticked.value(item.id, false), m_chosen.value(item.id, 1), line.refunded, line.remaining});
    }
    const std::vector<RefundItem> items = RefundSelection::items(m_order->items, lines, m_ticked, m_chosen);
    m_summary->setTotals(RefundSelection::totals(items));

    const RefundFormState &state = m_scope.service<RefundFormState>();
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    const bool busy = state.isBusy();
    m_submit->setLabel(busy ? tr(u"Processing..."_qs, u"جاري المعالجة..."_qs)
                            : tr(u"Process Refund"_qs, u"معالجة الاسترجاع"_qs));
    m_submit->setLoading(busy);
    // Until the earlier refunds are read every line looks whole, so nothing is written before
    // then: the repository does not check the quantities.
    const bool ready = !items.empty() && state.reason() && !busy && m_refundedLoaded;
    // An empty function takes the handler away, so a press cannot reach submit while a condition
    // is unmet.
    m_submit->setOnPressed(ready ? std::function<void()>([this] { submit(); }) : std::function<void()>());
    const std::optional<RefundReason> &reason = state.reason();
    const int shownReason = reason ? m_reason->findData(int(*reason)) : -1;
    if (m_reason->currentIndex() != shownReason)
        m_reason->setCurrentIndex(shownReason);
}

// Expects a loaded order and a valid line index. Choices are keyed by the item's id, not its
// product, so two lines of the same product are ticked and counted separately.
void RefundScreen::toggle(int line, bool on)
{
    const QString id = m_order->items[std::size_t(line)].id;
    m_ticked.insert(id, on);
    // A line ticked the first time starts at one unit; unticking keeps what was chosen.
    if (on && !m_chosen.contains(id))
        m_chosen.insert(id, 1);
    refresh();
}

void RefundScreen::choose(int line, int quantity)
{
    m_chosen.insert(m_order->items[std::size_t(line)].id, quantity);
    refresh();
}

QCoro::Task<void> RefundScreen::submit()
{
    RefundFormState &state = m_scope.service<RefundFormState>();
    // The items are fixed before the dialog opens, so the amount the user confirms belongs to
    // exactly the items that are written.
    const std::vector<RefundItem> items = selectedItems();
    if (items.empty() || !state.reason() || state.isBusy() || !m_refundedLoaded)
        co_return;
    QPointer<RefundScreen> self(this);
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    const RefundSelection::Totals totals = RefundSelection::totals(items);
    const QString label = tr(u"Process Refund"_qs, u"معالجة الاسترجاع"_qs);
    const QString message =
        tr(u"Are you sure you want to process this refund? This action cannot be undone."_qs,
           u"هل أنت متأكد من معالجة هذا الاسترجاع؟ لا يمكن التراجع عن هذا الإجراء."_qs) +
        u"\n\n"_qs + tr(u"Refund Amount"_qs, u"مبلغ الاسترجاع"_qs) + u": "_qs + Formatters::amount(totals.amount);
    VConfirmOptions options;
    options.confirmLabel = label;
    options.destructive = true;
    auto asking = VConfirmDialog::show(this, message, label, options);
    const bool confirmed = co_await asking;
    // The dialog suspends this coroutine, so the screen may be gone or another refund under way by
    // the time it answers; both are tested again before writing.
    if (!confirmed || !self || state.isBusy())
        co_return;
    const RefundReason reason = *state.reason();
    const QString note = m_note->text();
    state.setBusy(true);
    RefundRepository &refunds = m_scope.service<RefundRepository>();
    // The outcome is kept outside the try block so that it is reported only after the busy flag is
    // cleared and the screen is known to exist. With no failure, refundId has been assigned, which
    // the dereference at the end relies on.
    std::optional<QString> refundId;
    std::optional<QString> failure;
    try {
        // The note goes as typed, spaces and all; only an empty one is no note.
        auto writing = refunds.processRefund(m_orderId, items, reason,
                                             note.isEmpty() ? std::nullopt : std::optional<QString>(note));
        refundId = co_await writing;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // Comes before the check on self because the flag belongs to the shared service. Returning
    // first would leave it busy after the screen was closed during the write.
    state.setBusy(false);
    if (!self)
        co_return;
    if (failure) {
        VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, VSnackBarKind::error);
        co_return;
    }
    VSnackBar::show(this, tr(u"Refund processed successfully"_qs, u"تم معالجة الاسترجاع بنجاح"_qs));
    if (Router *router = Router::of(this))
        router->back(QVariant(*refundId));
}
