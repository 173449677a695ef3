/*
 * Shows one purchase order with its facts, lines and the actions its status allows, and runs those
 * actions. A load fills m_shown and draws the page at once, then the supplier and product names
 * are read and the page is drawn a second time with them. Each draw builds the widgets anew and
 * refills m_buttons and m_actions, two lists matched by index. m_processing outlives a redraw and
 * keeps a second action from starting. The coroutines hold a QPointer to the screen and test it
 * after waiting, because the screen can be destroyed while they are suspended.
 */
#include "features/purchase_orders/ui/screens/purchase_order_detail_screen.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/contacts/data/contact_repository.h"
#include "features/products/data/product_repository.h"
#include "features/purchase_orders/data/purchase_order_repository.h"
#include "features/purchase_orders/data/purchase_order_status.h"
#include "features/purchase_orders/ui/widgets/purchase_order_status_badge.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int poDetailWidth = 760;
// Shared by the Approve button and by the snack bars that report an approval or a receipt.
const QColor poDetailGreen(0x22, 0xC5, 0x5E);

// The colour is written into the style sheet when the line is made, so a divider keeps the border
// colour its parent's theme had at that moment.
QFrame *poDivider(QWidget *parent, int thickness)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(thickness);
    line->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(parent).mode.border.name()));
    return line;
}

// A label at the start and its value at the end.
QWidget *poInfoRow(const QString &label, const QString &value, const QString &name, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), row);
    caption->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    layout->addWidget(caption);
    auto *text = new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), row);
    text->setObjectName(name);
    text->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    // The stretch of 1 gives the value all the width the caption leaves, which is what lets its
    // trailing alignment reach the far end of the row.
    layout->addWidget(text, 1);
    return row;
}
} // namespace

PurchaseOrderDetailScreen::PurchaseOrderDetailScreen(AppScope &scope, QString orderId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(orderId)),
      m_page(new VRecordPage(QStringLiteral("purchaseOrderDetail"), {VShimmerType::list, 6, true}, this))
{
    setObjectName(QStringLiteral("purchaseOrderDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, tr(u"Purchase Order Detail"_qs, u"تفاصيل أمر الشراء"_qs),
                                    u"purchaseOrderDetailBack"_qs, u"purchaseOrderDetailTitle"_qs);
    column->addLayout(bar.row);
    column->addWidget(m_page, 1);
    // The callback is in place before the page is told which tables to follow. The first load is
    // started by hand at the end, when the page already sits in the layout.
    m_page->setOnReload([this] { reload(); });
    m_page->follow(scope.appDatabase(), {u"purchase_orders"_qs, u"purchase_order_items"_qs});
    reload();
}

PurchaseOrderDetailScreen::~PurchaseOrderDetailScreen() = default;

QString PurchaseOrderDetailScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Null unless the order is on show, so callers don't get a badge that belongs to a page no longer
// displayed. The pointer changes with each redraw and should not be kept.
PoStatusBadge *PurchaseOrderDetailScreen::statusBadge() const
{
    return view() == View::shown ? m_badge : nullptr;
}

QList<VButton *> PurchaseOrderDetailScreen::actionButtons() const
{
    return view() == View::shown ? m_buttons : QList<VButton *>{};
}

// Starts a load and drops its task, so the caller can't tell when it ends. Code that must wait for
// the new data awaits load() itself, as act() does.
void PurchaseOrderDetailScreen::reload()
{
    load();
}

// Not a coroutine itself: it passes on the task of m_page->read, which gets m_shown, the query for
// this order's id and the step that draws the result.
QCoro::Task<void> PurchaseOrderDetailScreen::load()
{
    return m_page->read(
        m_shown, [this] { return m_scope.service<PurchaseOrderRepository>().getWithItems(m_id); },
        [this] {
            // Drawing comes first, so the order is visible without waiting for the name queries.
            // Until those finish, the supplier and products appear as their ids.
            showOrder();
            readNames();
        });
}

// Fills m_names for the shown order and redraws once if anything was looked up. Names already in
// the map are not read again, so a reload that brings no new supplier or product ends here without
// a query. It is also started without being awaited, so it handles its own read failures.
QCoro::Task<void> PurchaseOrderDetailScreen::readNames()
{
    if (!m_shown)
        co_return;
    QPointer<PurchaseOrderDetailScreen> self(this);
    // The whole list of keys is made before the first wait, because a reload may replace m_shown
    // while a read is pending. The prefixes keep a contact and a product with the same id apart in
    // the one map.
    QStringList wanted;
    if (!m_names.contains(u"contact:"_qs + m_shown->order.supplierId))
        wanted << u"contact:"_qs + m_shown->order.supplierId;
    // Two tests avoid double work: one against names known from earlier loads, one against this
    // list. An order with two lines of the same product asks for it once.
    for (const PurchaseOrderItem &item : m_shown->items)
        if (!m_names.contains(u"product:"_qs + item.productId) && !wanted.contains(u"product:"_qs + item.productId))
            wanted << u"product:"_qs + item.productId;
    if (wanted.isEmpty())
        co_return;
    // Results gather here and join m_names together after the loop. An order with a new supplier
    // and four new products makes five reads, one after another, but only one redraw.
    QHash<QString, QString> found;
    for (const QString &key : wanted) {
        // Takes everything after the first colon, so an id that itself holds colons stays whole:
        // "product:a:b" gives "a:b".
        const QString id = key.section(u':', 1);
        try {
            if (key.startsWith(u"contact:")) {
                auto reading = m_scope.service<ContactRepository>().getById(id);
                const std::optional<Contact> contact = co_await reading;
                found.insert(key, contact ? contact->name : id);
            } else {
                auto reading = m_scope.service<ProductRepository>().getById(id);
                const std::optional<Product> product = co_await reading;
                found.insert(key, product ? product->name : id);
            }
        } catch (...) {
            // A name that cannot be read shows as its id.
            found.insert(key, id);
        }
        // Tested on every pass, since the next one would reach m_scope through a destroyed screen.
        if (!self)
            co_return;
    }
    m_names.insert(found);
    // The view may have changed during the reads. The names are kept in either case and serve the
    // next draw.
    if (view() == View::shown)
        showOrder();
}

// Redraws everything from m_shown and m_names. The badge and both lists are reset first because
// they refer to the previous page, and the missing page has neither badge nor actions. Without the
// reset, new buttons would be appended behind old ones and the first index would point at a button
// of the former page.
void PurchaseOrderDetailScreen::showOrder()
{
    m_badge = nullptr;
    m_buttons.clear();
    m_actions.clear();
    if (!m_shown) {
        m_page->showMissing(u"purchaseOrderDetailMissing"_qs,
                            tr(u"No purchase orders found"_qs, u"لا توجد أوامر شراء"_qs), VIcons::invoice);
        return;
    }
    m_page->showRecord(buildOrder(*m_shown));
}

// Builds the page from top to bottom: badge, facts card, lines card, action buttons. Besides
// returning the scroll widget it sets m_badge and appends to m_buttons and m_actions, so it relies
// on showOrder() having cleared them.
QWidget *PurchaseOrderDetailScreen::buildOrder(const PurchaseOrderWithItems &shown)
{
    const PurchaseOrder &order = shown.order;
    VFormColumn page =
        buildFormColumn(this, u"purchaseOrderDetailScroll"_qs, u"purchaseOrderDetailBody"_qs, poDetailWidth, 12);
    QWidget *body = page.form;
    QVBoxLayout *column = page.fields;

    m_badge = new PoStatusBadge(order.status, true, body);
    m_badge->setObjectName(QStringLiteral("purchaseOrderDetailStatus"));
    column->addWidget(m_badge, 0, Qt::AlignHCenter);

    // Falls back to the id while m_names has no entry for the key, which is the normal state on
    // the first draw.
    auto nameOf = [this](const QString &key, const QString &id) { return m_names.value(key, id); };
    auto *facts = new QWidget;
    auto *factsColumn = new QVBoxLayout(facts);
    factsColumn->setContentsMargins(0, 0, 0, 0);
    factsColumn->setSpacing(6);
    factsColumn->addWidget(
        poInfoRow(tr(u"PO Number"_qs, u"رقم أمر الشراء"_qs), order.poNumber, u"purchaseOrderDetailNumber"_qs, facts));
    factsColumn->addWidget(poInfoRow(tr(u"Supplier"_qs, u"مورد"_qs),
                                     nameOf(u"contact:"_qs + order.supplierId, order.supplierId),
                                     u"purchaseOrderDetailSupplier"_qs, facts));
    factsColumn->addWidget(
        poInfoRow(tr(u"Date"_qs, u"التاريخ"_qs), Formatters::date(order.date), u"purchaseOrderDetailDate"_qs, facts));
    // Rows for optional facts are left out altogether when there is no value; notes that are
    // present but empty count as no value too.
    if (order.expectedDate)
        factsColumn->addWidget(poInfoRow(tr(u"Expected Delivery Date"_qs, u"تاريخ التسليم المتوقع"_qs),
                                         Formatters::date(*order.expectedDate), u"purchaseOrderDetailExpected"_qs,
                                         facts));
    if (order.notes && !order.notes->isEmpty())
        factsColumn->addWidget(
            poInfoRow(tr(u"Notes"_qs, u"ملاحظات"_qs), *order.notes, u"purchaseOrderDetailNotes"_qs, facts));
    factsColumn->addWidget(poInfoRow(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs),
                                     Formatters::amount(order.totalAmount), u"purchaseOrderDetailTotal"_qs, facts));
    auto *factsCard = new VCard(facts, body);
    factsCard->setTitle(tr(u"Purchase Order Detail"_qs, u"تفاصيل أمر الشراء"_qs));
    factsCard->setPadding(QMargins(16, 14, 16, 14));
    column->addWidget(factsCard);

    // The lines as a table: name (with price x quantity under it), quantity, total, 3 : 1 : 2.
    auto *table = new QWidget;
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // Each row is a layout of its own, not part of a grid, so columns line up only because all
    // rows use the same stretches. With 600 pixels to share, the cells get about 300, 100 and 200.
    auto tableRow = [&](QWidget *first, QWidget *second, QWidget *third) {
        auto *row = new QHBoxLayout;
        row->addWidget(first, 3);
        row->addWidget(second, 1);
        row->addWidget(third, 2);
        rows->addLayout(row);
    };
    auto head = [&](const QString &text, Qt::Alignment align) {
        auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).withWeight(600), table);
        label->setAlignment(align | Qt::AlignVCenter);
        return label;
    };
    tableRow(head(tr(u"Product Name"_qs, u"اسم المنتج"_qs), Qt::AlignLeading),
             head(tr(u"Quantity"_qs, u"الكمية"_qs), Qt::AlignHCenter),
             head(tr(u"Total"_qs, u"الإجمالي"_qs), Qt::AlignTrailing));
    rows->addWidget(poDivider(table, 1));
    for (std::size_t i = 0; i < shown.items.size(); ++i) {
        const PurchaseOrderItem &item = shown.items[i];
        // Divides neighbouring lines only. Three lines get two dividers here, besides the one
        // under the head and the thicker one before the grand total.
        if (i > 0)
            rows->addWidget(poDivider(table, 1));
        auto *names = new QWidget(table);
        auto *namesColumn = new QVBoxLayout(names);
        namesColumn->setContentsMargins(0, 0, 0, 0);
        namesColumn->setSpacing(1);
        auto *name = new VText(nameOf(u"product:"_qs + item.productId, item.productId),
                               AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), names);
        name->setObjectName(QStringLiteral("purchaseOrderDetailLineName"));
        name->setMaxLines(2);
        name->setOverflow(Qt::ElideRight);
        namesColumn->addWidget(name);
        auto *figures = new VText(Formatters::amount(item.unitPrice) + u" x "_qs + NumberText::write(item.quantity),
                                  AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), names);
        figures->setObjectName(QStringLiteral("purchaseOrderDetailLineFigures"));
        figures->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
        // Price and quantity read left to right in both languages, at the start of the column.
        figures->setLayoutDirection(Qt::LeftToRight);
        // The forced left-to-right direction would make a leading alignment mean left in both
        // languages, so the side is chosen from the screen's own direction: right in Arabic, left
        // otherwise.
        figures->setAlignment(Qt::AlignAbsolute | (ResponsiveContext::isRtl(this) ? Qt::AlignRight : Qt::AlignLeft));
        namesColumn->addWidget(figures);
        auto *quantity =
            new VText(NumberText::write(item.quantity), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), table);
        quantity->setObjectName(QStringLiteral("purchaseOrderDetailLineQuantity"));
        quantity->setAlignment(Qt::AlignCenter);
        // The total is the figure stored on the line, not price times quantity worked out here.
        // The grand total below likewise comes from the order and is not a sum of the rows.
        auto *total = new VText(Formatters::amount(item.total),
                                AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), table);
        total->setObjectName(QStringLiteral("purchaseOrderDetailLineTotal"));
        total->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        tableRow(names, quantity, total);
    }
    rows->addWidget(poDivider(table, 2));
    {
        auto *row = new QHBoxLayout;
        row->addWidget(new VText(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(700), table),
                       1);
        auto *total = new VText(Formatters::amount(order.totalAmount),
                                AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), table);
        total->setObjectName(QStringLiteral("purchaseOrderDetailGrandTotal"));
        total->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                              AppTheme::of(Brightness::Dark).colorScheme.primary);
        row->addWidget(total);
        rows->addLayout(row);
    }
    auto *itemsCard = new VCard(table, body);
    itemsCard->setObjectName(QStringLiteral("purchaseOrderDetailItems"));
    // The number in brackets counts lines, not units: two lines of 5 and 3 pieces read as 2.
    itemsCard->setTitle(tr(u"Items"_qs, u"عناصر الطلب"_qs) + u" ("_qs + QString::number(shown.items.size()) + u')');
    itemsCard->setPadding(QMargins(16, 14, 16, 14));
    column->addWidget(itemsCard);

    // Adds a button and stores its action at the same index, but does not connect the two.
    // setProcessing() does that, so a button made here does nothing until it has run. Both lists
    // must grow together.
    auto button = [&](const QString &text, VButtonVariant variant, VIconData icon, const QString &name,
                      std::optional<QColor> color, std::function<void()> onPressed) {
        auto *b = new VButton(text, variant, VButtonSize::md, body);
        b->setObjectName(name);
        b->setDsIcon(icon);
        b->setFullWidth(true);
        b->setColor(color);
        column->addWidget(b);
        m_buttons << b;
        m_actions.push_back(std::move(onPressed));
    };
    const QColor danger = AppTheme::of(this).colorScheme.error;
    // A draft can be approved, edited or deleted, and an approved order invoiced, received or
    // cancelled. Any other status gets no buttons, which leaves both lists empty. The order of the
    // calls matters, since the first button is the one that carries the spinner.
    if (order.status == PurchaseOrderStatus::draft) {
        button(tr(u"Approve"_qs, u"اعتماد"_qs), VButtonVariant::primary, VIcons::check, u"purchaseOrderApprove"_qs,
               poDetailGreen, [this] { act(Action::approve); });
        button(tr(u"Edit"_qs, u"تعديل"_qs), VButtonVariant::outlined, VIcons::edit, u"purchaseOrderEdit"_qs,
               std::nullopt, [this] { edit(); });
        button(tr(u"Delete"_qs, u"حذف"_qs), VButtonVariant::outlined, VIcons::trash, u"purchaseOrderDelete"_qs, danger,
               [this] { act(Action::remove); });
    } else if (order.status == PurchaseOrderStatus::approved) {
        button(tr(u"Create Invoice"_qs, u"إنشاء فاتورة"_qs), VButtonVariant::primary, VIcons::invoice,
               u"purchaseOrderCreateInvoice"_qs, std::nullopt, [this] { createInvoice(); });
        button(tr(u"Mark as Received"_qs, u"تأكيد الاستلام"_qs), VButtonVariant::outlined, VIcons::inventory,
               u"purchaseOrderMarkReceived"_qs, std::nullopt, [this] { act(Action::markReceived); });
        button(tr(u"Cancel"_qs, u"إلغاء"_qs), VButtonVariant::outlined, VIcons::close, u"purchaseOrderCancel"_qs,
               danger, [this] { act(Action::cancel); });
    }
    // Connects the new buttons to their actions, or, when the page is redrawn in the middle of an
    // action, puts them straight into the busy state.
    setProcessing(m_processing);
    column->addSpacing(48);
    column->addStretch(1);
    return page.scroll;
}

// Sets the flag and brings the current buttons in line with it. An empty function takes the place
// of each action while busy, and the stored one is put back afterwards, so m_actions itself is
// never changed here.
void PurchaseOrderDetailScreen::setProcessing(bool processing)
{
    m_processing = processing;
    for (int i = 0; i < m_buttons.size(); ++i) {
        // The first button turns into the spinner; the others refuse taps meanwhile.
        if (i == 0)
            m_buttons[i]->setLoading(processing);
        m_buttons[i]->setOnPressed(processing ? std::function<void()>() : m_actions[std::size_t(i)]);
    }
}

// Runs one action from question to result: choose the texts, ask, write through the repository,
// report, then leave or reload. It does nothing while another action is under way or when no order
// is loaded. The success text is also chosen before the first wait, so everything the dialog and
// the report need is ready in one place.
QCoro::Task<void> PurchaseOrderDetailScreen::act(Action action)
{
    if (m_processing || !m_shown)
        co_return;
    QPointer<PurchaseOrderDetailScreen> self(this);
    QString title;
    QString message;
    QString done;
    VConfirmOptions options;
    bool green = false;
    switch (action) {
    case Action::approve:
        title = tr(u"Approve Purchase Order"_qs, u"اعتماد أمر الشراء"_qs);
        message = tr(u"Are you sure you want to approve this purchase order?"_qs,
                     u"هل أنت متأكد من اعتماد أمر الشراء هذا؟"_qs);
        options.confirmLabel = tr(u"Approve"_qs, u"اعتماد"_qs);
        done = tr(u"Purchase order approved successfully"_qs, u"تم اعتماد أمر الشراء بنجاح"_qs);
        green = true;
        break;
    case Action::markReceived:
        title = tr(u"Mark as Received"_qs, u"تأكيد الاستلام"_qs);
        message =
            tr(u"Are you sure you want to mark this purchase order as received? Stock will be updated accordingly."_qs,
               u"هل أنت متأكد من تأكيد استلام أمر الشراء هذا؟ سيتم تحديث المخزون وفقاً لذلك."_qs);
        options.confirmLabel = tr(u"Confirm"_qs, u"تأكيد"_qs);
        done = tr(u"Purchase order marked as received"_qs, u"تم تأكيد استلام أمر الشراء"_qs);
        green = true;
        break;
    case Action::cancel:
        title = tr(u"Cancel Purchase Order"_qs, u"إلغاء أمر الشراء"_qs);
        message =
            tr(u"Are you sure you want to cancel this purchase order?"_qs, u"هل أنت متأكد من إلغاء أمر الشراء هذا؟"_qs);
        options.destructive = true;
        done = tr(u"Purchase order cancelled"_qs, u"تم إلغاء أمر الشراء"_qs);
        break;
    case Action::remove:
        title = tr(u"Delete Purchase Order"_qs, u"حذف أمر الشراء"_qs);
        message = tr(u"Are you sure you want to delete this purchase order? This action cannot be undone."_qs,
                     u"هل أنت متأكد من حذف أمر الشراء هذا؟ لا يمكن التراجع عن هذا الإجراء."_qs);
        options.destructive = true;
        done = tr(u"Purchase order deleted"_qs, u"تم حذف أمر الشراء"_qs);
        break;
    }
    // Taken before the question, so a second tap while it is open starts nothing.
    m_processing = true;
    auto asking = VConfirmDialog::show(this, message, title, options);
    const bool confirmed = co_await asking;
    if (!self)
        co_return;
    if (!confirmed) {
        m_processing = false;
        co_return;
    }
    // The spinner starts only after a yes; while the question is open just the flag is held.
    setProcessing(true);
    PurchaseOrderRepository &orders = m_scope.service<PurchaseOrderRepository>();
    // A copy held by the coroutine, so the id stays valid for the repository even if the screen is
    // destroyed during the write.
    const QString id = m_id;
    std::optional<QString> failure;
    try {
        switch (action) {
        case Action::approve: {
            auto running = orders.approve(id);
            co_await running;
            break;
        }
        case Action::markReceived: {
            auto running = orders.markReceived(id);
            co_await running;
            break;
        }
        case Action::cancel: {
            auto running = orders.cancel(id);
            co_await running;
            break;
        }
        case Action::remove: {
            auto running = orders.deleteOrder(id);
            co_await running;
            break;
        }
        }
    } catch (const PurchaseOrderValidationException &e) {
        failure = e.message();
    } catch (...) {
        failure = tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + currentError();
    }
    // A screen left meanwhile says nothing; the write has finished in the scope's repository.
    if (!self)
        co_return;
    // On failure the page stays as it was and its buttons work again, so the user can retry.
    // Nothing is reloaded here.
    if (failure) {
        setProcessing(false);
        VSnackBar::show(this, *failure, VSnackBarKind::error);
        co_return;
    }
    VSnackBar *bar = VSnackBar::show(this, done);
    // Approving and receiving turn the bar green; cancelling and deleting keep its default fill.
    if (bar && green)
        bar->setFill(poDetailGreen);
    // A deleted order has nothing left to show, so the screen goes back. If there is no router or
    // no page to return to, it reads the order again instead. After pop() no member is touched, as
    // the screen may be on its way out.
    if (action == Action::remove) {
        setProcessing(false);
        Router *router = Router::of(this);
        if (router && router->canPop())
            router->pop();
        else
            reload();
        co_return;
    }
    // Awaited so that the buttons stay busy until the new status is drawn. After an approval, the
    // redraw brings the invoice, receive and cancel buttons, which start out busy because
    // m_processing is still true; the last call then frees them.
    auto reading = load();
    co_await reading;
    if (self)
        setProcessing(false);
}

QCoro::Task<void> PurchaseOrderDetailScreen::edit()
{
    return openOver(u"purchase-order-edit"_qs);
}

QCoro::Task<void> PurchaseOrderDetailScreen::createInvoice()
{
    return openOver(u"purchase-invoice"_qs);
}

// Opens a named route with this order's id and waits until it is done. It respects m_processing
// but does not set it. The route name is taken by value, so the coroutine owns its copy however
// long the opened page stays.
QCoro::Task<void> PurchaseOrderDetailScreen::openOver(QString routeName)
{
    if (m_processing)
        co_return;
    QPointer<PurchaseOrderDetailScreen> self(this);
    Router *router = Router::of(this);
    if (!router)
        co_return;
    // The page opened over this one may change the order: it is read again on the way back.
    auto opening = router->pushNamed(routeName, {{u"id"_qs, m_id}});
    co_await opening;
    if (self)
        reload();
}

// The side of the price line and the chosen language are fixed while the page is built, so a
// change of direction needs a rebuild. It uses the data already held and runs no query; in the
// other views there is no order page to rebuild.
void PurchaseOrderDetailScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange && view() == View::shown)
        showOrder();
}
