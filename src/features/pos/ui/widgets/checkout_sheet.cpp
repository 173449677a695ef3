/*
 * Shows the current cart and the checkout choices, lets the cashier change them, and turns them
 * into a placed order. The constructor builds the header, scrolling body and footer, then connects
 * the cart and the shared selections to the show methods, which refresh the widgets from that
 * state. Typed amounts go into the selections first and reach the amount boxes through their
 * signals. Placing an order checks the stock, calls the order service, builds the receipt, resets
 * the cart and selections, then closes the sheet and may start a print. The coroutines can outlast
 * the sheet, so after a wait they reach it through a guarded pointer and everything else through
 * locals.
 */
#include "features/pos/ui/widgets/checkout_sheet.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/l10n/domain_messages.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_pause_guard.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/pos/data/order_service.h"
#include "features/pos/data/print_service.h"
#include "features/pos/data/receipt_builder.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/checkout_provider.h"
#include "features/pos/ui/widgets/customer_picker.h"
#include "features/pos/ui/widgets/interface_messages.h"
#include "features/pos/ui/widgets/payment_method_selector.h"
#include "features/pos/ui/widgets/print_messages.h"
#include "features/settings/providers/print_settings_providers.h"
#include "features/settings/providers/receipt_settings.h"
#include "features/settings/providers/settings_providers.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {
constexpr std::chrono::milliseconds orderSnackDuration{3000};
constexpr std::chrono::milliseconds printedSnackDuration{2000};
// The header, the body and the footer share this margin, so their contents start on one line.
constexpr int sidePadding = 16;

// A failure of the sheet's own checks, shown as such after "Exception: ".
class CheckoutCheckFailed : public std::runtime_error
{
public:
    // The base class holds bytes, so the text is stored as UTF-8, which carries Arabic item names
    // unharmed.
    explicit CheckoutCheckFailed(const QString &message)
        : std::runtime_error((u"Exception: "_qs + message).toStdString())
    {
    }
};

// Keeps the sale marked as being placed and the sync engine paused for as long as it lives, so
// every road out of a placement (a placed order, each failure, the sheet closed meanwhile)
// lifts both. Resuming only lifts the pause: what the placement queued leaves with the engine's
// next push.
class PlacementGuard
{
public:
    // The pause is taken in the initializer list, before the body raises the flag, so whatever
    // reacts to the flag already runs with the engine paused.
    PlacementGuard(CheckoutSelections &selections, SyncEngine &engine) : m_selections(selections), m_pause(engine)
    {
        m_selections.setPlacingOrder(true);
    }
    // The body runs before the members are destroyed, so the flag is lowered first and the pause
    // lifted after it, the reverse of the constructor.
    ~PlacementGuard() { m_selections.setPlacingOrder(false); }
    // A copy would lower the flag when it died, while the first guard was still at work.
    PlacementGuard(const PlacementGuard &) = delete;
    PlacementGuard &operator=(const PlacementGuard &) = delete;

private:
    CheckoutSelections &m_selections;
    SyncPauseGuard m_pause;
};

// What the shelf holds for one line, in base units; no product when its row has gone.
struct LineStock
{
    // The defaults describe a missing product: readStock pushes an empty LineStock for one and
    // relies on them.
    bool productFound = false;
    double available = 0;
};

// Gives exactly one entry per cart line, in cart order, because placeOrder pairs the two lists by
// index. A missing product therefore gets an entry of its own instead of being skipped, which
// would shift the lines after it.
std::vector<LineStock> readStock(SqlConnection &c, const std::vector<CartItem> &items)
{
    std::vector<LineStock> stock;
    stock.reserve(items.size());
    for (const CartItem &item : items) {
        const std::optional<Product> product = c.selectSingle<ProductsTable>(u"id = ?"_qs, {item.productId});
        if (!product) {
            stock.push_back({});
            continue;
        }
        double available = product->quantity;
        // For a line with a variant, the variant's own quantity replaces the product's; the two
        // are not added. When the variant's row has gone the line counts as 0 available with its
        // product still found, so a positive quantity fails as insufficient stock and not as a
        // missing product.
        if (item.variantId) {
            const std::optional<ProductVariant> variant =
                c.selectSingle<ProductVariantsTable>(u"id = ?"_qs, {*item.variantId});
            available = variant ? variant->quantity : 0;
        }
        stock.push_back({true, available});
    }
    return stock;
}


// Prints a placed sale's receipt on the shop's printer: the thermal road for a Bluetooth printer,
// the A4 road through the system print dialog otherwise. The outcome is told over the window;
// a cancelled dialog printed nothing and says nothing, and a failure leaves the placed order as
// it is.
// `english`: the sheet's language, taken before the sheet closes.
QCoro::Task<void> autoPrintReceipt(QPointer<QWidget> window, AppScope &scope, ReceiptData receipt, bool english)
{
    // The window pointer, the receipt and the language are parameters taken by value, so they live
    // in the coroutine's own frame while the print runs. The scope is only a reference and must
    // outlive the print.
    PrintService &printing = scope.service<PrintService>();
    // The outcome is held in these two locals, so a single check of the window after the print
    // covers success and failure alike. When neither is set, nothing is shown.
    std::optional<QString> failure;
    bool printed = false;
    try {
        if (scope.service<SettingsProviders>().printerTypeProvider().value() == PrinterType::bluetooth) {
            auto thermal = printing.printThermal(std::move(receipt));
            co_await thermal;
            printed = true;
        } else {
            auto a4 = printing.printA4(std::move(receipt));
            const PrintOutcome outcome = co_await a4;
            printed = outcome == PrintOutcome::printed;
        }
    } catch (...) {
        failure = currentError();
    }
    // The window can be destroyed during the wait; the guarded pointer is then null and the
    // outcome is dropped.
    if (!window)
        co_return;
    if (failure)
        VSnackBar::show(window, PrintMessages::failed(english, *failure), VSnackBarKind::error);
    else if (printed)
        VSnackBar::show(window, PrintMessages::printed(english), VSnackBarKind::normal, printedSnackDuration);
}

// A thin rule between the sections.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up at each paint, so a change of theme needs no more than a repaint
        // here.
        painter.fillRect(rect(), AppTheme::of(this).mode.border);
    }
};

// A partial style of the given size, weight and colour, each only when given.
VTextStyle amountStyle(std::optional<qreal> size, std::optional<int> weight, std::optional<QColor> color = {})
{
    // An empty optional is passed on as empty: amountStyle({}, {}, tone) names a colour and leaves
    // the size and weight unset.
    VTextStyle style;
    style.size = size;
    style.weight = weight;
    style.color = color;
    return style;
}

// The label takes all the spare width and pushes the amount to the far end. The layout comes back
// without a parent, so the caller must add it to another layout or set it on a widget, which then
// owns it.
QHBoxLayout *summaryRow(QWidget *label, QWidget *amount)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(label, 1);
    row->addWidget(amount, 0, Qt::AlignVCenter);
    return row;
}
} // namespace

// A box with a label at its start and an amount at its end, tinted in one colour.
class CheckoutSheet::AmountBox : public QWidget
{
public:
    AmountBox(const QString &label, QWidget *parent)
        : QWidget(parent), m_label(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), this)),
          m_amount(new VAmountText(0, 2, QString(), this))
    {
        m_amount->setStyle(amountStyle(16, 700));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        row->addWidget(m_label, 1);
        row->addWidget(m_amount, 0, Qt::AlignVCenter);
    }
    // Sets the value and colours the whole box to match. The tone is kept because paintEvent draws
    // the fill and border from it, and it is also stored as a dynamic property, readable through a
    // plain QObject without knowing this private class.
    void setAmount(double amount, const QColor &tone)
    {
        m_tone = tone;
        setProperty("tone", tone);
        m_amount->setValue(amount);
        // The size and weight are given again beside the colour, so the style passed here is
        // complete in itself and matches the constructor's.
        m_amount->setStyle(amountStyle(16, 700, tone));
        m_label->setStyle(amountStyle({}, {}, tone));
        // The tint is painted by the box itself and not by its children, so the box has to ask for
        // its own repaint.
        update();
    }
    QColor tone() const { return m_tone; }
    VAmountText *amount() const { return m_amount; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        // A pen one pixel wide is centred on its path. Moving the path in by half a pixel keeps
        // the whole border inside the widget and on full pixels; on the bare rectangle its outer
        // half would be cut off.
        outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::largeTile,
                               AppRadius::largeTile);
        painter.fillPath(outline, AppColors::withOpacity(m_tone, 0.08));
        painter.strokePath(outline, QPen(AppColors::withOpacity(m_tone, 0.35), 1));
    }

private:
    VText *m_label;
    VAmountText *m_amount;
    // Holds no valid colour until the first setAmount, which the sheet's constructor reaches
    // through showAmounts before anything is painted.
    QColor m_tone;
};

// The controllers are made in the initializer list because the build methods hand them to the text
// fields. The build methods must in turn run before the show methods, which use the widget
// pointers without checking them for null.
CheckoutSheet::CheckoutSheet(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_cart(scope.service<CartNotifier>()),
      m_selections(scope.service<CheckoutSelections>()), m_couponCtrl(new VTextController(this)),
      m_receivedCtrl(new VTextController(this)), m_paidCtrl(new VTextController(this))
{
    setObjectName(QStringLiteral("checkoutSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildBody(), 1);
    column->addWidget(buildFooter());

    // A change of the cart moves the grand total, and the remaining amount is worked out from that
    // total, so both refreshes are needed.
    connect(&m_cart, &CartNotifier::changed, this, [this] {
        showCart();
        showAmounts();
    });
    connect(&m_selections, &CheckoutSelections::selectedPaymentChanged, this, &CheckoutSheet::showMethod);
    connect(&m_selections, &CheckoutSelections::paidAmountChanged, this, &CheckoutSheet::showAmounts);
    connect(&m_selections, &CheckoutSelections::receivedAmountChanged, this, &CheckoutSheet::showAmounts);
    connect(&m_selections, &CheckoutSelections::placingOrderChanged, this, &CheckoutSheet::showPlacing);
    connect(m_paidCtrl, &VTextController::textChanged, this, [this](const QString &text) {
        // Text the sheet fills in itself must not be read back. With a total of 33.333 the field
        // shows "33.33", and reading that would store 33.33 as paid and leave a remainder of
        // 0.003.
        if (!m_filling)
            m_selections.setPaidAmount(paidFrom(text));
    });
    connect(m_receivedCtrl, &VTextController::textChanged, this,
            [this](const QString &text) { m_selections.setReceivedAmount(receivedFrom(text)); });

    // The signals tell of later changes only. These first calls bring the widgets in line with the
    // cart and with choices left from an earlier opening.
    showCart();
    showMethod();
    showAmounts();
    showPlacing();
    // After the first frame, as the sheet then knows it is on screen.
    QMetaObject::invokeMethod(this, &CheckoutSheet::prefill, Qt::QueuedConnection);
}

CheckoutSheet::~CheckoutSheet() = default;

VSheet *CheckoutSheet::open(QWidget *context, AppScope &scope)
{
    return VSheet::openDraggable(context, new CheckoutSheet(scope), {0.5, 0.85, 0.95});
}

// Copies the text without commas and white space and then reads the number: "1,250.5" becomes
// "1250.5" and gives 1250.5. QChar::isSpace also matches the no-break space, which pasted amounts
// can hold as a group separator.
double CheckoutSheet::paidFrom(const QString &text)
{
    QString bare;
    bare.reserve(text.size());
    for (const QChar c : text)
        if (c != u',' && !c.isSpace())
            bare.append(c);
    return NumberText::read(bare).value_or(0);
}

double CheckoutSheet::receivedFrom(const QString &text)
{
    return NumberText::read(text).value_or(0);
}

QString CheckoutSheet::prefillText(double amount)
{
    // 150 equals its floor and gets no decimals; 86.5 has the floor 86 and gets two. Infinity
    // equals its own floor too, so the finite check is what keeps it from counting as whole.
    const bool whole = std::isfinite(amount) && amount == std::floor(amount);
    return NumberText::writeFixed(amount, whole ? 0 : 2);
}

QString CheckoutSheet::tr(const QString &english, const QString &arabic) const
{
    // Hides QObject::tr: both texts are passed in and one is picked for this widget, with no
    // translation catalogue involved. The labels made by the build methods are picked once, during
    // construction.
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *CheckoutSheet::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("checkoutHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(sidePadding, 0, 8, 8);
    row->setSpacing(10);
    row->addWidget(new VIcon(VIcons::cart, 22, AppTheme::of(this).colorScheme.primary, header));
    auto *title =
        new VText(tr(u"Checkout"_qs, u"الدفع"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), header);
    title->setObjectName(QStringLiteral("checkoutTitle"));
    row->addWidget(title, 1);
    auto *close = new VIconButton(VIcons::close, tr(u"Close"_qs, u"إغلاق"_qs), VButtonVariant::ghost, header);
    close->setObjectName(QStringLiteral("checkoutClose"));
    close->setOnPressed([this] { VSheet::closeHolding(this); });
    row->addWidget(close);
    return header;
}

QWidget *CheckoutSheet::sectionTitle(const QString &english, const QString &arabic, QWidget *parent)
{
    auto *title = new VText(tr(english, arabic), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), parent);
    // The name is built from the English title in both languages, so looking a section up by name
    // does not depend on the language shown.
    title->setObjectName(u"checkoutSection:"_qs + english);
    return title;
}

QWidget *CheckoutSheet::buildBody()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("checkoutScroll"));
    // The body follows the width of the viewport, so its contents wrap or shrink to fit and only
    // vertical scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The body sits on the sheet's own surface.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("checkoutBody"));
    body->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(sidePadding, 8, sidePadding, 16);
    column->setSpacing(12);

    column->addWidget(sectionTitle(u"Order Summary"_qs, u"ملخص الطلب"_qs, body));
    column->addWidget(buildSummary(body));
    column->addSpacing(4);
    column->addWidget(new PaymentMethodSelector(m_scope, body));
    column->addSpacing(4);
    column->addWidget(new Divider(body));
    column->addWidget(new CustomerPicker(m_scope, body));
    column->addWidget(new Divider(body));
    column->addSpacing(4);
    column->addWidget(sectionTitle(u"Apply Coupon"_qs, u"تطبيق كوبون"_qs, body));
    column->addWidget(buildCoupon(body));
    column->addSpacing(4);
    column->addWidget(sectionTitle(u"Payment Details"_qs, u"تفاصيل الدفع"_qs, body));
    column->addWidget(buildPayment(body));
    // Takes up the spare height when the sheet is taller than its contents, so the sections stay
    // together at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    // The scroll area paints what it is given; the body keeps the sheet's surface instead.
    body->setAutoFillBackground(false);
    return scroll;
}

// Makes the rows with zero amounts and an empty item label, and keeps pointers to them; showCart
// fills them in and must not run before this.
QWidget *CheckoutSheet::buildSummary(QWidget *parent)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const AppTextStyle rowStyle = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});

    m_itemsLabel = new VText(QString(), rowStyle, content);
    m_itemsLabel->setObjectName(QStringLiteral("checkoutItemCount"));
    m_subtotal = new VAmountText(0, 2, QString(), content);
    m_subtotal->setObjectName(QStringLiteral("checkoutSubtotal"));
    column->addLayout(summaryRow(m_itemsLabel, m_subtotal));

    m_tax = new VAmountText(0, 2, QString(), content);
    m_tax->setObjectName(QStringLiteral("checkoutTax"));
    column->addLayout(summaryRow(new VText(tr(u"Tax"_qs, u"الضريبة"_qs), rowStyle, content), m_tax));

    const QColor error = AppTheme::of(parent).colorScheme.error;
    // The discount sits in a widget of its own, unlike the other rows, because a bare layout
    // cannot be hidden. Hiding the widget also removes the gap the column would leave for it.
    m_discountRow = new QWidget(content);
    m_discountRow->setObjectName(QStringLiteral("checkoutDiscountRow"));
    m_discount = new VAmountText(0, 2, QString(), m_discountRow);
    m_discount->setObjectName(QStringLiteral("checkoutDiscount"));
    m_discount->setStyle(amountStyle({}, {}, error));
    auto *discountLabel = new VText(tr(u"Discount"_qs, u"الخصم"_qs), rowStyle.withColor(error), m_discountRow);
    QHBoxLayout *discountRow = summaryRow(discountLabel, m_discount);
    m_discountRow->setLayout(discountRow);
    column->addWidget(m_discountRow);

    column->addWidget(new Divider(content));
    const AppTextStyle totalStyle = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700);
    m_grandTotal = new VAmountText(0, 2, QString(), content);
    m_grandTotal->setObjectName(QStringLiteral("checkoutGrandTotal"));
    m_grandTotal->setStyle(amountStyle(17, 700));
    column->addLayout(
        summaryRow(new VText(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs), totalStyle, content), m_grandTotal));

    auto *card = new VCard(content, parent);
    card->setObjectName(QStringLiteral("checkoutSummary"));
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

QWidget *CheckoutSheet::buildCoupon(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *field = new VTextField(QString(), m_couponCtrl, box);
    field->setObjectName(QStringLiteral("checkoutCouponField"));
    field->setHint(tr(u"Coupon Code"_qs, u"رمز الكوبون"_qs));
    field->setPrefixIcon(VIcon::toIcon(VIcons::barcode, AppTheme::of(parent).mode.text2));
    // Enter in the field and the Apply button both lead to applyCoupon, so its rules hold for
    // either.
    connect(field, &VTextField::submitted, this, [this] { applyCoupon(); });
    row->addWidget(field, 1);
    auto *apply = new VButton(tr(u"Apply"_qs, u"تطبيق"_qs), VButtonVariant::outlined, VButtonSize::md, box);
    apply->setObjectName(QStringLiteral("checkoutApplyCoupon"));
    apply->setOnPressed([this] { applyCoupon(); });
    row->addWidget(apply, 0, Qt::AlignVCenter);
    return box;
}

QWidget *CheckoutSheet::buildPayment(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // Amounts are typed left to right in both languages.
    const auto amountField = [](const QString &label, VTextController *controller, const QString &name,
                                QWidget *owner) {
        auto *field = new VTextField(label, controller, owner);
        field->setObjectName(name);
        field->setKeyboardType(VKeyboardType::decimal);
        return field;
    };
    // The name goes to the amount inside and the same name with "Box" added goes to the frame:
    // "checkoutChangeDue" is the number and "checkoutChangeDueBox" the tinted box around it.
    const auto amountBox = [](const QString &label, const QString &name, QWidget *owner) {
        auto *shown = new AmountBox(label, owner);
        shown->setObjectName(name + u"Box"_qs);
        shown->amount()->setObjectName(name);
        return shown;
    };

    m_paidField = amountField(tr(u"Paid Amount"_qs, u"المبلغ المدفوع"_qs), m_paidCtrl, u"checkoutPaidField"_qs, box);
    column->addWidget(m_paidField);
    m_remaining = amountBox(tr(u"Remaining Amount"_qs, u"المبلغ المتبقي"_qs), u"checkoutRemaining"_qs, box);
    column->addWidget(m_remaining);

    // Groups the received amount and the change due, so showMethod can show or hide both at once.
    m_cashBox = new QWidget(box);
    m_cashBox->setObjectName(QStringLiteral("checkoutCashBox"));
    auto *cash = new QVBoxLayout(m_cashBox);
    cash->setContentsMargins(0, 0, 0, 0);
    cash->setSpacing(12);
    m_receivedField = amountField(tr(u"Received Amount"_qs, u"المبلغ المستلم"_qs), m_receivedCtrl,
                                  u"checkoutReceivedField"_qs, m_cashBox);
    cash->addWidget(m_receivedField);
    m_changeDue = amountBox(tr(u"Change Due"_qs, u"الباقي"_qs), u"checkoutChangeDue"_qs, m_cashBox);
    cash->addWidget(m_changeDue);
    column->addWidget(m_cashBox);
    return box;
}

QWidget *CheckoutSheet::buildFooter()
{
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("checkoutFooter"));
    auto *column = new QVBoxLayout(footer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new Divider(footer));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(sidePadding, 12, sidePadding, 16);
    m_placeOrder =
        new VButton(tr(u"Place Order"_qs, u"تأكيد الطلب"_qs), VButtonVariant::primary, VButtonSize::lg, footer);
    m_placeOrder->setObjectName(QStringLiteral("checkoutPlaceOrder"));
    m_placeOrder->setDsIcon(VIcons::check);
    m_placeOrder->setFullWidth(true);
    // The returned task is dropped. A QCoro task starts at once and runs to its end without its
    // handle, so the placement goes on after this handler returns.
    m_placeOrder->setOnPressed([this] { placeOrder(); });
    row->addWidget(m_placeOrder);
    column->addLayout(row);
    return footer;
}

void CheckoutSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The boxes store colours already taken from the theme, so a repaint alone would keep the old
    // ones; showAmounts takes them afresh. The check of m_remaining skips palette changes that
    // arrive before buildPayment has made the box.
    if (event->type() == QEvent::PaletteChange && m_remaining)
        showAmounts();
}

void CheckoutSheet::prefill()
{
    // The paid amount starts from the present total at each opening and replaces any amount left
    // in the selections from the last one.
    const double total = m_cart.state().grandTotal();
    m_filling = true;
    m_paidCtrl->setText(prefillText(total));
    m_filling = false;
    // The amount is the total itself, not the two decimals the field shows of it.
    m_selections.setPaidAmount(total);
    showAmounts();
    // A customer kept from an earlier opening stays chosen; the default is looked up only when
    // there is none.
    if (!m_selections.selectedCustomerId())
        presetCustomer();
}

QCoro::Task<void> CheckoutSheet::presetCustomer()
{
    // The guarded pointer and the reference to the selections are taken before the wait, because
    // members of this object cannot be touched after it until the sheet is known to be alive.
    QPointer<CheckoutSheet> self(this);
    CheckoutSelections &selections = m_selections;
    std::optional<Contact> contact;
    try {
        auto found = m_scope.service<DefaultCashCustomer>().get();
        contact = co_await found;
    } catch (...) {
        // Without a readable default the sale stays with the walk-in customer.
    }
    // Nothing is preset when the sheet was deleted or hidden during the lookup, or when the lookup
    // gave no contact.
    if (!self || !self->isVisible() || !contact)
        co_return;
    // The id goes with the order and the name goes on the receipt, so the two must be set
    // together.
    selections.setSelectedCustomerId(contact->id);
    selections.setSelectedCustomerName(contact->name);
}

void CheckoutSheet::applyCoupon()
{
    // A blank field leaves an earlier code in force. The code is only stored here and travels with
    // the order when it is placed.
    const QString code = m_couponCtrl->text().trimmed();
    if (!code.isEmpty())
        m_selections.setCouponCode(code);
}

void CheckoutSheet::showCart()
{
    const CartState &cart = m_cart.state();
    // Fractions of an item are cut off and not rounded: a count of 2.75 reads as "2 items". The
    // fixed format also keeps large counts out of exponent notation.
    m_itemsLabel->setText(QString::number(std::trunc(cart.itemCount()), 'f', 0) + tr(u" items"_qs, u" منتجات"_qs));
    m_subtotal->setValue(cart.subtotal());
    m_tax->setValue(cart.totalTax());
    const double discount = cart.totalDiscount();
    // The row shows only for a discount above zero. Its value is negated, so a discount of 10 is
    // shown as -10.
    m_discountRow->setVisible(discount > 0);
    m_discount->setValue(-discount);
    m_grandTotal->setValue(cart.grandTotal());
    // Once the paid field is emptied, its hint still shows the amount to be paid.
    m_paidField->setHint(Formatters::amount(cart.grandTotal()));
}

void CheckoutSheet::showAmounts()
{
    const AppTheme &theme = AppTheme::of(this);
    const double paid = m_selections.paidAmount();
    // With a total of 150 and 100 paid, 50 remains and is shown in the error colour. With 200 paid
    // the difference is negative and is held at 0, shown in the primary colour.
    const double remaining = std::max(0.0, m_cart.state().grandTotal() - paid);
    // Change is counted against the paid amount and not the total: on a total of 150 with 100 paid
    // now, a received 120 gives 20 back. Less received than paid gives 0.
    const double change = std::max(0.0, m_selections.receivedAmount() - paid);
    m_remaining->setAmount(remaining, remaining > 0 ? theme.colorScheme.error : theme.colorScheme.primary);
    m_changeDue->setAmount(change, theme.colorScheme.primary);
    m_receivedField->setHint(Formatters::amount(paid));
}

void CheckoutSheet::showMethod()
{
    // Only the fields are hidden; the received amount stays in the selections and is there again
    // on a return to cash.
    m_cashBox->setVisible(m_selections.selectedPayment() == PaymentMethod::cash);
}

void CheckoutSheet::showPlacing()
{
    // Follows the flag that PlacementGuard raises and lowers, so the spinner ends with the
    // placement however it ends.
    m_placeOrder->setLoading(m_selections.isPlacingOrder());
}

QCoro::Task<void> CheckoutSheet::placeOrder()
{
    // One placement at a time: the button refuses presses while it shows its spinner, and a
    // press that reaches here all the same changes nothing.
    if (m_selections.isPlacingOrder())
        co_return;
    QPointer<CheckoutSheet> self(this);
    // The scope and its services outlive the sheet, which may close while the order is placed.
    AppScope &scope = m_scope;
    CartNotifier &cartNotifier = m_cart;
    CheckoutSelections &selections = m_selections;

    // The cart is copied, not referenced, so the stock check, the order and the receipt all work
    // from the same lines even if the live cart changes during a wait.
    const CartState cart = cartNotifier.state();
    OrderSelections chosen;
    // The order takes the method by name, while the receipt further down takes the enum value, so
    // both forms are read before the first wait.
    chosen.paymentMethod = paymentMethodName(selections.selectedPayment());
    chosen.customerId = selections.selectedCustomerId();
    chosen.couponCode = selections.couponCode();
    const double paid = selections.paidAmount();
    const PaymentMethod method = selections.selectedPayment();
    const std::optional<QString> customerName = selections.selectedCustomerName();
    const double received = selections.receivedAmount();
    // The receipt speaks the interface's language and, unless its setting says otherwise, runs in
    // the sheet's direction; both are read now, as the sheet may close while the order is placed.
    const ReceiptLabels labels = ReceiptLabels::fromL10n(InterfaceMessages::of(this));
    const bool sheetRtl = ResponsiveContext::isRtl(this);

    // Lives until the coroutine returns, so the flag stays up through the reset below and no
    // second placement can begin on a half-cleared cart.
    PlacementGuard placing(selections, scope.syncEngine());
    QString orderId;
    std::optional<QString> failure;
    try {
        // The shelf is checked in base units: two boxes of 12 take 24, and a sale the shelf
        // cannot cover must stop here, before the server takes it.
        const std::vector<CartItem> items = cart.items;
        // The lambda holds its own copy of the lines, so the database work does not depend on this
        // coroutine's locals. The original list is still needed below to match against the result.
        auto reading = scope.appDatabase().run([items](SqlConnection &c) { return readStock(c, items); });
        const std::vector<LineStock> stock = co_await reading;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const CartItem &item = items[i];
            if (!stock[i].productFound)
                throw CheckoutCheckFailed(item.displayName() + u": product not found"_qs);
            // Exactly enough passes: 24 on the shelf covers 24 in the cart, while 23 stops the
            // sale. The first failing line ends the check, so the cashier is told of one line at a
            // time.
            if (stock[i].available < item.baseQuantity())
                throw CheckoutCheckFailed(u"Insufficient stock for "_qs + item.displayName() + u" (available: "_qs +
                                          NumberText::write(stock[i].available) + u", in cart: "_qs +
                                          NumberText::write(item.baseQuantity()) + u')');
        }
        // Reached only when every line has passed. If the service throws, orderId stays empty and
        // the failure set below ends the method before it is used.
        auto placed = scope.service<OrderService>().placeOrder(cart, paid, chosen);
        orderId = co_await placed;
    } catch (...) {
        // The exception is turned into text here, while it is still the one being handled. The
        // throws of the stock check above land here as well.
        failure = DomainMessages::current(sheetRtl);
    }

    // A sheet the cashier closed meanwhile (hidden at once, deleted soon after) shows nothing.
    const auto onScreen = [&self] { return self && self->isVisible(); };
    if (failure) {
        // The cart and the selections are left as they were, so the cashier can correct the cause
        // and press the button again.
        if (onScreen())
            VSnackBar::show(self, self->tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + *failure, VSnackBarKind::error);
        co_return;
    }

    // The sheet may be gone by now, so the direction noted before the first wait stands in as the
    // default for the receipt.
    const ReceiptSettings settings = ReceiptSettings::read(scope.service<PrintSettingsProviders>(), sheetRtl);
    ReceiptCartArgs args;
    args.orderId = orderId;
    args.paymentMethod = method;
    args.receivedAmount = received;
    args.labels = labels;
    args.isRtl = settings.isRtl;
    args.header = settings.header;
    args.footer = settings.footer;
    args.taxRegNumber = settings.taxRegNumber;
    args.currencySymbol = settings.currencySymbol;
    args.customerName = customerName;
    // Taken from the copy made at the start, as the code in the selections is about to be emptied.
    args.couponCode = chosen.couponCode;
    args.logo = settings.logo;
    ReceiptData receipt = ReceiptBuilder::fromCart(cart, args, DateTime::now());

    // The sale exists and must not be rung up again: the next one starts afresh.
    cartNotifier.clear();
    // These resets go through references to shared services, so they also happen when the sheet
    // has been closed. While it is still open, its connected show methods follow each change.
    selections.setSelectedPayment(PaymentMethod::cash);
    selections.setCouponCode(QString());
    selections.setReceivedAmount(0);
    selections.setPaidAmount(0);
    std::optional<Contact> cashCustomer;
    try {
        auto found = scope.service<DefaultCashCustomer>().get();
        cashCustomer = co_await found;
    } catch (...) {
        // No readable default: the next sale starts with the walk-in customer.
    }
    // With no default customer both values are emptied, so the customer of this sale cannot carry
    // over to the next one.
    selections.setSelectedCustomerId(cashCustomer ? std::optional<QString>(cashCustomer->id) : std::nullopt);
    selections.setSelectedCustomerName(cashCustomer ? std::optional<QString>(cashCustomer->name) : std::nullopt);

    // The lookup above was the last wait, so this answer holds for the lines that follow, and self
    // can be used without another check until the sheet is closed.
    if (!onScreen())
        co_return;
    // The window, the message and the language are all taken from the sheet before it closes,
    // since it may not be used afterwards.
    QPointer<QWidget> window = self->window();
    // Only the first eight characters of the id are shown; a shorter id appears whole.
    const QString message = self->tr(u"Order #"_qs, u"طلب #"_qs) + orderId.left(8);
    const bool english = !ResponsiveContext::isRtl(self);
    VSheet::closeHolding(self);
    // Closing may take the window with it; there is then no place for a message, and no print is
    // started either.
    if (!window)
        co_return;
    VSnackBar::show(window, message, VSnackBarKind::normal, orderSnackDuration);
    // The print runs on by itself; the sale is done whatever it gives.
    if (scope.service<SettingsProviders>().autoPrintProvider().value())
        autoPrintReceipt(window, scope, std::move(receipt), english);
}
