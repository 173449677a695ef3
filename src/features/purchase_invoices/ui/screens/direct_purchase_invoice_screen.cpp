/*
 * Shows the form for entering a supplier's invoice directly and hands the result to the invoice
 * service. What the user enters lives outside the input widgets, in the line notifier, two text
 * controllers and a few members, so the form can be torn down and built again without losing it.
 * Changes to the lines or the paid amount recompute the totals on screen. Saving checks the input,
 * locks the button while the service works, and then either reports the failure with the entries
 * kept or clears the lines and leaves the screen.
 */
#include "features/purchase_invoices/ui/screens/direct_purchase_invoice_screen.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/contacts/data/contact_repository.h"
#include "features/purchase_invoices/data/purchase_invoice_service.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "features/purchase_orders/ui/widgets/purchase_line_cards.h"
#include "features/purchase_orders/ui/widgets/purchase_order_line_sheet.h"
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int directInvoiceWidth = 720;
const QColor directInvoiceGreen(0x22, 0xC5, 0x5E);

// The text gets both a light and a dark colour, so it does not depend on the theme in force when
// it is made.
VText *directInvoiceCaption(const QString &text, QWidget *parent)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600), parent);
    label->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    return label;
}

VCard *directInvoiceCard(QWidget *content, const QString &name, QWidget *parent)
{
    auto *card = new VCard(content, parent);
    card->setObjectName(name);
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}
} // namespace

// The order matters: a method's position here is also its index in the combo box, so "bank" is
// entry 1 in both.
const QStringList &DirectPurchaseInvoiceScreen::paymentMethods()
{
    static const QStringList methods{u"cash"_qs, u"bank"_qs, u"credit"_qs};
    return methods;
}

// A code outside the three known ones is returned unchanged, so it is still visible as text.
QString DirectPurchaseInvoiceScreen::paymentMethodLabel(const QString &method, bool english)
{
    if (method == u"cash")
        return english ? u"Cash"_qs : u"نقدي"_qs;
    if (method == u"bank")
        return u"Bank"_qs;
    if (method == u"credit")
        return english ? u"Credit"_qs : u"دائن"_qs;
    return method;
}

DirectPurchaseInvoiceScreen::DirectPurchaseInvoiceScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_items(new PoItemsNotifier(this)), m_paid(new VTextController(u"0"_qs, this)),
      m_notes(new VTextController(this))
{
    setObjectName(QStringLiteral("directPurchaseInvoiceScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, tr(u"Create Invoice"_qs, u"إنشاء فاتورة"_qs), u"directPurchaseInvoiceBack"_qs,
                                    u"directPurchaseInvoiceTitle"_qs);
    column->addLayout(bar.row);
    // showTotals() writes to labels that build() creates, so neither the lines nor the paid text
    // may change between these connections and the build() call below.
    connect(m_items, &PoItemsNotifier::changed, this, [this] { showTotals(); });
    connect(m_paid, &VTextController::textChanged, this, [this] { showTotals(); });
    build();
}

DirectPurchaseInvoiceScreen::~DirectPurchaseInvoiceScreen() = default;

QString DirectPurchaseInvoiceScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Builds everything below the screen bar, at construction and again when the layout direction
// changes. Each run points the widget members at new widgets, so a pointer taken from an accessor
// earlier must not be kept across a rebuild.
void DirectPurchaseInvoiceScreen::build()
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // Item 0 is the bar's row and item 1 the form's scroll area, so a count above 1 means an
    // earlier form has to go first.
    if (column->count() > 1) {
        QLayoutItem *old = column->takeAt(1);
        // The widget is deleted later, from the event loop, as events for it may still be under
        // way.
        if (QWidget *w = old->widget())
            w->deleteLater();
        // takeAt() passes the layout item to the caller, and deleting that item does not delete
        // the widget it holds.
        delete old;
    }
    const VFormColumn form = buildFormColumn(this, u"directPurchaseInvoiceScroll"_qs, u"directPurchaseInvoiceForm"_qs,
                                             directInvoiceWidth, 10);
    m_body = form.form;
    QVBoxLayout *fields = form.fields;

    // The supplier: a box that opens the picker.
    {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        rows->addWidget(directInvoiceCaption(tr(u"Supplier"_qs, u"مورد"_qs), content));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        const QColor ink = AppTheme::of(this).mode.text2;
        auto *icon = new QLabel(content);
        icon->setPixmap(VIcon::toPixmap(VIcons::user, 18, ink, devicePixelRatioF()));
        row->addWidget(icon);
        // Created empty; showSupplier() fills in the name or the prompt at the end of build().
        m_supplierText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), content);
        m_supplierText->setObjectName(QStringLiteral("directPurchaseInvoiceSupplierText"));
        m_supplierText->setMaxLines(1);
        m_supplierText->setOverflow(Qt::ElideRight);
        row->addWidget(m_supplierText, 1);
        auto *chevron = new QLabel(content);
        chevron->setPixmap(VIcon::toPixmap(VIcons::chevDown, 18, ink, devicePixelRatioF()));
        row->addWidget(chevron);
        rows->addLayout(row);
        VCard *card = directInvoiceCard(content, u"directPurchaseInvoiceSupplier"_qs, m_body);
        // The card owns the tap for the whole box, so the text and the chevron need no handlers of
        // their own.
        card->setOnTap([this] { pickSupplier(); });
        fields->addWidget(card);
    }

    // The lines' header and the lines.
    {
        auto *header = new QWidget(m_body);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 6, 0, 0);
        row->addWidget(new VText(tr(u"Products"_qs, u"المنتجات"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), header),
                       1);
        auto *add =
            new VButton(tr(u"Add Item"_qs, u"إضافة عنصر"_qs), VButtonVariant::outlined, VButtonSize::sm, header);
        add->setObjectName(QStringLiteral("directPurchaseInvoiceAddItem"));
        add->setDsIcon(VIcons::plus);
        add->setOnPressed([this] { addItem(); });
        row->addWidget(add);
        fields->addWidget(header);
        // The cards get the notifier itself, not a copy of its lines, and report a tap by the
        // line's index, which editItem() checks against the current lines.
        fields->addWidget(new PurchaseLineCards(
            m_scope, *m_items, tr(u"No items"_qs, u"لا توجد بنود"_qs), u"directPurchaseInvoiceNoItems"_qs,
            [this](int index) { editItem(index); }, m_body));
    }

    // The totals.
    {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(6);
        // Adds one label and value row and stores the new value text in the member passed by
        // reference, where showTotals() finds it. The lambda captures locals by reference, so it
        // must not be kept beyond this block.
        auto kv = [&](const QString &label, VText *&value, const QString &name, bool bold) {
            auto *row = new QHBoxLayout;
            const AppTextStyle style = bold ? AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700)
                                            : AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
            row->addWidget(new VText(label, style, content), 1);
            // A plain row has a regular label and a value of weight 600; in a bold row both share
            // the weight of 700.
            value = new VText(QString(), bold ? style : style.withWeight(600), content);
            value->setObjectName(name);
            value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            row->addWidget(value);
            rows->addLayout(row);
        };
        kv(tr(u"Subtotal"_qs, u"المجموع الفرعي"_qs), m_subtotalText, u"directPurchaseInvoiceSubtotal"_qs, false);
        kv(tr(u"Tax"_qs, u"الضريبة"_qs), m_taxText, u"directPurchaseInvoiceTax"_qs, false);
        kv(tr(u"Discount"_qs, u"الخصم"_qs), m_discountText, u"directPurchaseInvoiceDiscount"_qs, false);
        auto *divider = new QFrame(content);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        // The border colour is read from the current theme as the divider is made.
        divider->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(this).mode.border.name()));
        rows->addWidget(divider);
        kv(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs), m_totalText, u"directPurchaseInvoiceTotal"_qs, true);
        // Has to come after the kv() call above, which is what sets m_totalText for this build.
        m_totalText->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                                    AppTheme::of(Brightness::Dark).colorScheme.primary);
        fields->addWidget(directInvoiceCard(content, u"directPurchaseInvoiceTotals"_qs, m_body));
    }

    // The payment: paid now, what remains, and how.
    {
        auto *content = new QWidget;
        auto *rows = new QVBoxLayout(content);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(8);
        // The field edits the controller owned by the screen, so the amount typed survives a
        // rebuild of the form.
        auto *paid = new VTextField(tr(u"Paid Amount"_qs, u"المبلغ المدفوع"_qs), m_paid, content);
        paid->setObjectName(QStringLiteral("directPurchaseInvoicePaid"));
        paid->setKeyboardType(VKeyboardType::decimal);
        paid->setPrefixIcon(VIcon::toIcon(VIcons::cash, AppTheme::of(this).mode.text2));
        rows->addWidget(paid);
        m_remainingText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), content);
        m_remainingText->setObjectName(QStringLiteral("directPurchaseInvoiceRemaining"));
        m_remainingText->setThemedColor(AppTheme::of(Brightness::Light).mode.text2,
                                        AppTheme::of(Brightness::Dark).mode.text2);
        rows->addWidget(m_remainingText);
        rows->addWidget(directInvoiceCaption(tr(u"Payment Method"_qs, u"طريقة الدفع"_qs), content));
        m_methodBox = new QComboBox(content);
        m_methodBox->setObjectName(QStringLiteral("directPurchaseInvoiceMethod"));
        // The language of the labels follows the layout direction: a left-to-right layout gets the
        // English ones.
        const bool english = !ResponsiveContext::isRtl(this);
        // The entry shows the translated label and carries the method code as its data, so the
        // code stays the same in both languages.
        for (const QString &method : paymentMethods())
            m_methodBox->addItem(paymentMethodLabel(method, english), method);
        // Selects the method chosen before a rebuild; indexOf() gives -1 for an unknown code,
        // which max() turns into entry 0, "cash".
        m_methodBox->setCurrentIndex(std::max(0, int(paymentMethods().indexOf(m_method))));
        // activated is sent for the user's choice and not for setCurrentIndex(), so
        // setPaymentMethod() can move the box without being called again by it.
        connect(m_methodBox, &QComboBox::activated, this,
                [this](int index) { setPaymentMethod(m_methodBox->itemData(index).toString()); });
        rows->addWidget(m_methodBox);
        fields->addWidget(directInvoiceCard(content, u"directPurchaseInvoicePayment"_qs, m_body));
    }

    auto *notes = new VTextField(tr(u"Notes"_qs, u"ملاحظات"_qs), m_notes, m_body);
    notes->setObjectName(QStringLiteral("directPurchaseInvoiceNotes"));
    notes->setMaxLines(3);
    fields->addWidget(notes);

    m_create =
        new VButton(tr(u"Create Invoice"_qs, u"إنشاء فاتورة"_qs), VButtonVariant::primary, VButtonSize::md, m_body);
    m_create->setObjectName(QStringLiteral("directPurchaseInvoiceCreate"));
    m_create->setDsIcon(VIcons::invoice);
    m_create->setFullWidth(true);
    fields->addWidget(m_create);
    fields->addSpacing(48);
    fields->addStretch(1);
    // Appended after the bar's row, this becomes item 1, the place the next rebuild takes the old
    // form from.
    column->addWidget(form.scroll, 1);

    // The new widgets start without content, so the supplier, the sums and the saving state are
    // written into them here. A rebuild during a save therefore keeps the button locked.
    showSupplier();
    showTotals();
    showSaving();
}

void DirectPurchaseInvoiceScreen::setSupplier(const QString &id, const QString &name)
{
    // The id and the name are set together: save() tests and sends the id, while the page shows
    // the name.
    m_supplierId = id;
    m_supplierName = name;
    showSupplier();
}

void DirectPurchaseInvoiceScreen::setPaymentMethod(const QString &method)
{
    // An unknown code falls back to "cash", so m_method is one of the offered methods and the
    // index below is not -1.
    m_method = paymentMethods().contains(method) ? method : u"cash"_qs;
    if (m_methodBox)
        m_methodBox->setCurrentIndex(int(paymentMethods().indexOf(m_method)));
}

void DirectPurchaseInvoiceScreen::showSupplier()
{
    // A supplier whose name is empty still counts as chosen; the prompt appears when no name was
    // set at all.
    const bool named = m_supplierName.has_value();
    m_supplierText->setText(named ? *m_supplierName : tr(u"Select Supplier"_qs, u"اختر مورد"_qs));
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    m_supplierText->setThemedColor(named ? light.mode.text : light.mode.text2,
                                   named ? dark.mode.text : dark.mode.text2);
}

// Sums quantity times unit price before tax and discount: 2 at 10 and 3 at 5 give 35.
double DirectPurchaseInvoiceScreen::subtotal() const
{
    double sum = 0;
    for (const PurchaseOrderItemInput &line : m_items->items())
        sum += line.quantity * line.unitPrice;
    return sum;
}

double DirectPurchaseInvoiceScreen::taxTotal() const
{
    double sum = 0;
    for (const PurchaseOrderItemInput &line : m_items->items())
        sum += line.taxAmount;
    return sum;
}

double DirectPurchaseInvoiceScreen::discountTotal() const
{
    double sum = 0;
    for (const PurchaseOrderItemInput &line : m_items->items())
        sum += line.discountAmount;
    return sum;
}

// With a subtotal of 35, tax of 5.25 and a discount of 2, the result is 38.25. Nothing is rounded
// here.
double DirectPurchaseInvoiceScreen::grandTotal() const
{
    return subtotal() + taxTotal() - discountTotal();
}

// Blank or unreadable text counts as 0, so a half-typed amount does not stop the totals from being
// shown.
double DirectPurchaseInvoiceScreen::paidEntered() const
{
    return NumberText::read(m_paid->text().trimmed()).value_or(0.0);
}

// A grand total of 38.25 with 20 paid leaves 18.25; with 50 paid it shows 0. The limit applies to
// this figure alone, as save() sends the amount as entered.
double DirectPurchaseInvoiceScreen::remaining() const
{
    return std::max(0.0, grandTotal() - paidEntered());
}

// Works out each figure again from the lines and the paid text, so no stored sum has to be kept in
// step with them.
void DirectPurchaseInvoiceScreen::showTotals()
{
    m_subtotalText->setText(Formatters::amount(subtotal()));
    m_taxText->setText(Formatters::amount(taxTotal()));
    m_discountText->setText(Formatters::amount(discountTotal()));
    m_totalText->setText(Formatters::amount(grandTotal()));
    m_remainingText->setText(tr(u"Remaining Amount"_qs, u"المبلغ المتبقي"_qs) + u": "_qs +
                             Formatters::amount(remaining()));
}

void DirectPurchaseInvoiceScreen::showSaving()
{
    m_create->setLoading(m_saving);
    // While saving, an empty function replaces the handler. Afterwards the handler must be set
    // again here, as build() itself gives the button none.
    m_create->setOnPressed(m_saving ? std::function<void()>() : [this] { save(); });
}

QCoro::Task<void> DirectPurchaseInvoiceScreen::pickSupplier()
{
    // The screen can be destroyed while the picker is open; self then turns null and the choice is
    // dropped.
    QPointer<DirectPurchaseInvoiceScreen> self(this);
    auto picking = ContactPickerSheet::pick(this, m_scope.service<ContactRepository>(), ContactPickerKind::suppliers);
    const std::optional<Contact> contact = co_await picking;
    // An empty contact means nothing was picked, and the earlier supplier stays.
    if (self && contact)
        setSupplier(contact->id, contact->name);
}

QCoro::Task<void> DirectPurchaseInvoiceScreen::addItem()
{
    QPointer<DirectPurchaseInvoiceScreen> self(this);
    auto entering = PurchaseOrderLineSheet::show(this, m_scope);
    const std::optional<PurchaseOrderItemInput> line = co_await entering;
    // Nothing is added when the sheet returns no line or the screen has gone meanwhile.
    if (self && line)
        m_items->addItem(*line);
}

QCoro::Task<void> DirectPurchaseInvoiceScreen::editItem(int index)
{
    QPointer<DirectPurchaseInvoiceScreen> self(this);
    // A copy, so the line handed to the sheet comes from the same list the index was checked
    // against.
    const std::vector<PurchaseOrderItemInput> lines = m_items->items();
    // The negative test comes first because a negative index turns into a huge value when cast to
    // size_t.
    if (index < 0 || std::size_t(index) >= lines.size())
        co_return;
    auto entering = PurchaseOrderLineSheet::show(this, m_scope, lines[std::size_t(index)]);
    const std::optional<PurchaseOrderItemInput> line = co_await entering;
    // Without a returned line the old one stays as it was.
    if (self && line)
        m_items->updateItem(index, *line);
}

PurchaseInvoiceLineItem DirectPurchaseInvoiceScreen::invoiceLine(const PurchaseOrderItemInput &line)
{
    PurchaseInvoiceLineItem item;
    item.productId = line.productId;
    item.variantId = line.variantId;
    // Not read on this road; the id stands in.
    item.productName = line.productId;
    item.quantity = line.quantity;
    item.unitPrice = line.unitPrice;
    item.taxAmount = line.taxAmount;
    const double base = line.quantity * line.unitPrice;
    // The rate is worked back from the tax amount: 2 at 50 with 15 tax gives 15 / 100 * 100 = 15
    // percent. A base of 0, as for a free line, gives 0 instead of a division by zero.
    item.taxRate = base > 0 ? line.taxAmount / base * 100 : 0;
    item.discount = line.discountAmount;
    item.conversionFactor = line.conversionFactor;
    item.lineTotal = line.lineTotal();
    return item;
}

// Checks the input, then creates the invoice through the service. The checks stop at the first
// problem and run before m_saving is set, so a refused attempt leaves the button usable.
QCoro::Task<void> DirectPurchaseInvoiceScreen::save()
{
    // A direct call does not pass through the button, so the lock is tested here as well.
    if (m_saving)
        co_return;
    if (!m_supplierId) {
        VSnackBar::show(this, tr(u"Select Supplier"_qs, u"اختر مورد"_qs), VSnackBarKind::error);
        co_return;
    }
    if (m_items->items().empty()) {
        VSnackBar::show(this, tr(u"Add Item"_qs, u"إضافة عنصر"_qs), VSnackBarKind::error);
        co_return;
    }
    QPointer<DirectPurchaseInvoiceScreen> self(this);
    m_saving = true;
    showSaving();
    // The lines are converted before the first suspension, so the service gets them as they stood
    // when Create was pressed.
    std::vector<PurchaseInvoiceLineItem> lines;
    for (const PurchaseOrderItemInput &line : m_items->items())
        lines.push_back(invoiceLine(line));
    const QString notes = m_notes->text();
    // The service belongs to the scope, which outlives this screen.
    PurchaseInvoiceService &service = m_scope.service<PurchaseInvoiceService>();
    std::optional<QString> created;
    std::optional<QString> failure;
    try {
        // The supplier id was tested above, so it can be dereferenced. Empty notes go as no value
        // instead of an empty string.
        auto creating = service.createDirectInvoice(std::move(lines), *m_supplierId,
                                                    notes.isEmpty() ? std::nullopt : std::optional<QString>(notes),
                                                    m_method, paidEntered());
        created = co_await creating;
    } catch (const PurchaseInvoiceException &e) {
        failure = ResponsiveContext::failureText(self, e);
    } catch (...) {
        failure = tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::currentFailure(self);
    }
    // The lines below write members and touch widgets, so a screen destroyed during the save has
    // to leave here.
    if (!self)
        co_return;
    // Unlocked before the outcome is looked at, so the button works again after a failure as well
    // as after a success.
    m_saving = false;
    showSaving();
    if (failure) {
        VSnackBar::show(this, *failure, VSnackBarKind::error);
        co_return;
    }
    m_savedId = created;
    if (VSnackBar *bar = VSnackBar::show(
            this, tr(u"Purchase invoice created successfully"_qs, u"تم إنشاء فاتورة المشتريات بنجاح"_qs)))
        bar->setFill(directInvoiceGreen);
    // With the lines gone, another press of Create stops at the empty-list check instead of making
    // the same invoice twice.
    m_items->clear();
    Router *router = Router::of(this);
    // Without a router, or with nothing to go back to, the screen stays open.
    if (router && router->canPop())
        router->pop();
}

void DirectPurchaseInvoiceScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The texts were chosen for one language when the form was built, so a change of direction
    // needs a rebuild. m_body is null until the first build, and events arriving before then are
    // left alone.
    if (event->type() == QEvent::LayoutDirectionChange && m_body)
        build();
}
