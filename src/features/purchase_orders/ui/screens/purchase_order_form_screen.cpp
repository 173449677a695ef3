/*
 * Builds the form, keeps its state and runs the flows behind its buttons. Pickers, the line sheet
 * and the scanner are coroutines that wait for an answer and then hand it to a setter or to the
 * line notifier, whose changed signal refreshes the count and the total. Supplier and dates are
 * held in members, and the show methods write them to labels the constructor has made. An existing
 * order is read into locals first and moved into the form in one go. Saving checks supplier and
 * lines, calls the repository, then leaves the page or reports the failure. After a wait each flow
 * tests a QPointer before it touches the screen, since the widget may have been deleted meanwhile.
 */
#include "features/purchase_orders/ui/screens/purchase_order_form_screen.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/scanner/scanner_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/contacts/data/contact_repository.h"
#include "features/pos/data/pos_repository.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/purchase_orders/data/purchase_order_repository.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "features/purchase_orders/ui/widgets/purchase_line_cards.h"
#include "features/purchase_orders/ui/widgets/purchase_order_line_sheet.h"
#include "features/units/data/unit_repository.h"
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "units_table.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int poFormWidth = 720;
const QColor poSuccessGreen(0x22, 0xC5, 0x5E);

// Takes midnight in the device's local zone, not in UTC. At UTC+3, 10 May becomes the instant 9
// May 21:00 UTC, which poDayOf turns back into 10 May as long as the zone stays the same.
DateTime poMidnight(QDate day)
{
    return DateTime::fromMSecs(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch());
}

// Reads the instant in local time and drops the time of day, so an order stamped now opens the
// picker on today's local date.
QDate poDayOf(const DateTime &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toMSecs()).date();
}

// Both themes' colours are handed over, so the label isn't tied to the brightness in force when it
// is built.
VText *poLabel(const QString &text, QWidget *parent)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600), parent);
    label->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    return label;
}

// A row of the dates card: the label at the start, the value at the end; a tap picks.
QWidget *poTapRow(const QString &label, VText *&value, const QString &name, std::function<void()> onTap,
                  QWidget *parent)
{
    // Content is created without a parent and is given to the card below.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), content), 1);
    // The reference is to the caller's own pointer, so this assignment fills m_dateText or
    // m_expectedText. The text stays empty until showDates writes it.
    value = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), content);
    value->setObjectName(name + u"Text"_qs);
    row->addWidget(value);
    auto *card = new VCard(content, parent);
    card->setObjectName(name);
    card->setPadding(QMargins(14, 12, 14, 12));
    card->setOnTap(std::move(onTap));
    return card;
}
} // namespace

// Creates the widgets from top to bottom, then fills them, then starts reading an order if there
// is an id. That order matters: the show methods dereference labels that are null until they are
// built here. A new order starts with the current moment as its date and with no expected date.
PurchaseOrderFormScreen::PurchaseOrderFormScreen(AppScope &scope, std::optional<QString> orderId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_orderId(std::move(orderId)), m_items(new PoItemsNotifier(this)),
      m_date(DateTime::now()), m_notes(new VTextController(this))
{
    setObjectName(QStringLiteral("purchaseOrderFormScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The title follows isEditing, which depends on the id alone, so it is already right before
    // the order has been read.
    VScreenBar bar = buildScreenBar(this,
                                    isEditing() ? tr(u"Edit Purchase Order"_qs, u"تعديل أمر الشراء"_qs)
                                                : tr(u"New Purchase Order"_qs, u"أمر شراء جديد"_qs),
                                    u"purchaseOrderFormBack"_qs, u"purchaseOrderFormTitle"_qs);
    auto *scan =
        new VIconButton(VIcons::barcode, tr(u"Scan Barcode"_qs, u"مسح الباركود"_qs), VButtonVariant::ghost, this);
    scan->setObjectName(QStringLiteral("purchaseOrderFormScan"));
    // The task returned by scanBarcode is dropped on purpose of the callback's void type; a QCoro
    // task starts at once and runs on without its handle.
    scan->setOnPressed([this] { scanBarcode(); });
    bar.row->addWidget(scan);
    column->addLayout(bar.row);

    const VFormColumn form =
        buildFormColumn(this, u"purchaseOrderFormScroll"_qs, u"purchaseOrderForm"_qs, poFormWidth, 10);
    QWidget *body = form.form;
    QVBoxLayout *fields = form.fields;

    // The supplier: a box that opens the picker.
    fields->addWidget(poLabel(tr(u"Supplier"_qs, u"مورد"_qs), body));
    {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        const QColor ink = AppTheme::of(this).mode.text2;
        auto *icon = new QLabel(content);
        icon->setPixmap(VIcon::toIcon(VIcons::user, ink).pixmap(18, 18));
        row->addWidget(icon);
        m_supplierText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), content);
        m_supplierText->setObjectName(QStringLiteral("purchaseOrderSupplierText"));
        // One line with an ellipsis keeps a long supplier name from making the box taller or
        // pushing the chevron out.
        m_supplierText->setMaxLines(1);
        m_supplierText->setOverflow(Qt::ElideRight);
        row->addWidget(m_supplierText, 1);
        auto *chevron = new QLabel(content);
        chevron->setPixmap(VIcon::toIcon(VIcons::chevDown, ink).pixmap(18, 18));
        row->addWidget(chevron);
        auto *card = new VCard(content, body);
        card->setObjectName(QStringLiteral("purchaseOrderSupplier"));
        card->setPadding(QMargins(14, 12, 14, 12));
        card->setOnTap([this] { selectSupplier(); });
        fields->addWidget(card);
    }
    fields->addWidget(poTapRow(
        tr(u"Date"_qs, u"التاريخ"_qs), m_dateText, u"purchaseOrderDate"_qs, [this] { pickDate(); }, body));
    fields->addWidget(poTapRow(
        tr(u"Expected Delivery Date"_qs, u"تاريخ التسليم المتوقع"_qs), m_expectedText, u"purchaseOrderExpectedDate"_qs,
        [this] { pickExpectedDate(); }, body));
    auto *notes = new VTextField(tr(u"Notes"_qs, u"ملاحظات"_qs), m_notes, body);
    notes->setObjectName(QStringLiteral("purchaseOrderNotes"));
    notes->setMaxLines(3);
    fields->addWidget(notes);

    // The lines' header: the count, a scan and an add button.
    auto *header = new QWidget(body);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 6, 0, 0);
    m_itemsTitle =
        new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), header);
    m_itemsTitle->setObjectName(QStringLiteral("purchaseOrderItemsTitle"));
    headerRow->addWidget(m_itemsTitle, 1);
    auto *scanLine =
        new VIconButton(VIcons::barcode, tr(u"Scan Barcode"_qs, u"مسح الباركود"_qs), VButtonVariant::ghost, header);
    scanLine->setOnPressed([this] { scanBarcode(); });
    headerRow->addWidget(scanLine);
    auto *add = new VButton(tr(u"Add Item"_qs, u"إضافة عنصر"_qs), VButtonVariant::ghost, VButtonSize::sm, header);
    add->setObjectName(QStringLiteral("purchaseOrderAddItem"));
    add->setDsIcon(VIcons::plus);
    add->setOnPressed([this] { addItem(); });
    headerRow->addWidget(add);
    fields->addWidget(header);
    // The cards are given the notifier itself and report a tap by the line's index, which editItem
    // checks against the current lines.
    m_lines = new PurchaseLineCards(
        scope, *m_items, tr(u"Add Item"_qs, u"إضافة عنصر"_qs), u"purchaseOrderNoItems"_qs,
        [this](int index) { editItem(index); }, body);
    fields->addWidget(m_lines);

    {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new VText(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), content),
                       1);
        m_totalText =
            new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(700), content);
        m_totalText->setObjectName(QStringLiteral("purchaseOrderTotal"));
        m_totalText->setThemedColor(AppTheme::of(Brightness::Light).colorScheme.primary,
                                    AppTheme::of(Brightness::Dark).colorScheme.primary);
        row->addWidget(m_totalText);
        auto *card = new VCard(content, body);
        card->setPadding(QMargins(16, 14, 16, 14));
        fields->addWidget(card);
    }
    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::md, body);
    m_save->setObjectName(QStringLiteral("purchaseOrderSave"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    fields->addWidget(m_save);
    fields->addSpacing(48);
    fields->addStretch(1);
    column->addWidget(form.scroll, 1);

    // Connected before loadExisting starts, so lines set by the load reach the heading and the
    // total the same way as lines added by hand.
    connect(m_items, &PoItemsNotifier::changed, this, [this] { showLines(); });
    // The labels were made with empty text; these calls give them their first content, such as the
    // supplier prompt, a dash for the expected date and a count of 0.
    showSupplier();
    showDates();
    showLines();
    // A new order has nothing to read, so it counts as loaded at once and loadedChanged is not
    // emitted for it.
    if (isEditing())
        loadExisting();
    else
        m_loaded = true;
}

PurchaseOrderFormScreen::~PurchaseOrderFormScreen() = default;

// Hides the static tr of QObject: both wordings are passed in and the choice is made for this
// widget, not through Qt's translation files.
QString PurchaseOrderFormScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Sets id and name together, because save uses the id while the label goes by the name.
void PurchaseOrderFormScreen::setSupplier(const QString &id, const QString &name)
{
    m_supplierId = id;
    m_supplierName = name;
    showSupplier();
}

void PurchaseOrderFormScreen::setDate(const DateTime &date)
{
    m_date = date;
    showDates();
}

void PurchaseOrderFormScreen::setExpectedDate(const DateTime &date)
{
    m_expected = date;
    showDates();
}

// Goes by the name, not the id. With an id but no name the muted prompt is shown, although save
// would still accept the supplier.
void PurchaseOrderFormScreen::showSupplier()
{
    const bool named = m_supplierName.has_value();
    m_supplierText->setText(named ? *m_supplierName : tr(u"Select Supplier"_qs, u"اختر مورد"_qs));
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    m_supplierText->setThemedColor(named ? light.mode.text : light.mode.text2,
                                   named ? dark.mode.text : dark.mode.text2);
}

void PurchaseOrderFormScreen::showDates()
{
    m_dateText->setText(Formatters::date(m_date));
    m_expectedText->setText(m_expected ? Formatters::date(*m_expected) : u"—"_qs);
}

// Recomputes heading and total from the notifier, so neither is stored here and they can't drift
// from the lines. Three lines give "Items (3)" in English.
void PurchaseOrderFormScreen::showLines()
{
    m_itemsTitle->setText(tr(u"Items"_qs, u"عناصر الطلب"_qs) + u" ("_qs + QString::number(m_items->items().size()) +
                          u')');
    m_totalText->setText(Formatters::amount(m_items->totalAmount()));
}

// Reads the order, its supplier and then, line by line, the names of units and variants. The reads
// run one after another and fill locals, so the form is untouched until all of them have
// succeeded.
QCoro::Task<void> PurchaseOrderFormScreen::loadExisting()
{
    QPointer<PurchaseOrderFormScreen> self(this);
    std::optional<PurchaseOrderWithItems> order;
    std::optional<Contact> supplier;
    std::vector<PurchaseOrderItemInput> lines;
    try {
        auto reading = m_scope.service<PurchaseOrderRepository>().getWithItems(*m_orderId);
        order = co_await reading;
        if (order) {
            auto readingSupplier = m_scope.service<ContactRepository>().getById(order->order.supplierId);
            supplier = co_await readingSupplier;
            for (const PurchaseOrderItem &item : order->items) {
                // Order lines are stored records while the form edits inputs, so the fields are
                // copied across; quantity, price, tax, discount and conversion factor are carried
                // over unchanged.
                PurchaseOrderItemInput line;
                line.productId = item.productId;
                line.variantId = item.variantId;
                line.quantity = item.quantity;
                line.unitPrice = item.unitPrice;
                line.taxAmount = item.tax;
                line.discountAmount = item.discount;
                line.unitId = item.unitId;
                line.conversionFactor = item.conversionFactor;
                // The line holds just the unit's id, so its name has to be looked up. A unit that
                // isn't found leaves the name unset and the line is still kept; the variant below
                // is treated alike.
                if (item.unitId) {
                    auto readingUnit = m_scope.service<UnitRepository>().getById(*item.unitId);
                    if (const std::optional<Unit> unit = co_await readingUnit)
                        line.unitName = unit->name;
                }
                if (item.variantId) {
                    auto readingVariant = m_scope.service<ProductVariantRepository>().getById(*item.variantId);
                    if (const std::optional<ProductVariant> variant = co_await readingVariant)
                        line.variantName = variant->name;
                }
                lines.push_back(std::move(line));
            }
        }
    } catch (...) {
        if (self)
            VSnackBar::show(this, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + currentError(), VSnackBarKind::error);
        // The order may already be here when a later supplier, unit or variant read throws.
        // Dropping it makes the block below skip, so a half-read order never reaches the form.
        order.reset();
    }
    // The awaits above may have outlived the screen; past this point members are written, so a
    // deleted screen must end here.
    if (!self)
        co_return;
    // Set after a failed read or a missing order too: it says that reading is over, not that an
    // order was found.
    m_loaded = true;
    if (order) {
        m_supplierId = order->order.supplierId;
        // A supplier gone from the contacts shows the prompt, yet the order keeps it.
        m_supplierName = supplier ? std::optional<QString>(supplier->name) : std::nullopt;
        m_date = order->order.date;
        m_expected = order->order.expectedDate;
        m_notes->setText(order->order.notes.value_or(QString()));
        showSupplier();
        showDates();
        // Lines go in last, when supplier, dates and notes already hold the order's values.
        m_items->setItems(std::move(lines));
    }
    // Sent whether or not an order was found, so a listener waiting for the read to end isn't left
    // waiting.
    emit loadedChanged();
}

// Closing the picker without a choice gives no contact, and the supplier chosen before stays.
QCoro::Task<void> PurchaseOrderFormScreen::selectSupplier()
{
    QPointer<PurchaseOrderFormScreen> self(this);
    auto picking = ContactPickerSheet::pick(this, m_scope.service<ContactRepository>(), ContactPickerKind::suppliers);
    const std::optional<Contact> contact = co_await picking;
    if (self && contact)
        setSupplier(contact->id, contact->name);
}

QCoro::Task<void> PurchaseOrderFormScreen::pickDate()
{
    QPointer<PurchaseOrderFormScreen> self(this);
    // The order day can be picked from 1 January 2020 to 1 January 2030. The moment held before is
    // replaced by midnight of the picked day.
    auto picking = VDatePicker::pick(this, poDayOf(m_date), QDate(2020, 1, 1), QDate(2030, 1, 1));
    const std::optional<QDate> day = co_await picking;
    if (self && day)
        setDate(poMidnight(*day));
}

QCoro::Task<void> PurchaseOrderFormScreen::pickExpectedDate()
{
    QPointer<PurchaseOrderFormScreen> self(this);
    const QDate first = poDayOf(m_date);
    // Without an expected date the picker proposes a week after the order: ordered on 10 May, it
    // opens on 17 May. With 3 May stored, the later of the two days, 10 May, is used.
    const QDate initial = m_expected ? poDayOf(*m_expected) : first.addDays(7);
    // An expected day before the order day opens on the order day, the first one offered.
    auto picking = VDatePicker::pick(this, std::max(initial, first), first, QDate(2030, 1, 1));
    const std::optional<QDate> day = co_await picking;
    if (self && day)
        setExpectedDate(poMidnight(*day));
}

// Opens the line sheet for a new line, with the product already chosen when a scan found one. The
// notifier changes only if the sheet returns a line.
QCoro::Task<void> PurchaseOrderFormScreen::addItem(std::optional<Product> preselected)
{
    QPointer<PurchaseOrderFormScreen> self(this);
    auto entering = PurchaseOrderLineSheet::show(this, m_scope, std::nullopt, std::move(preselected));
    const std::optional<PurchaseOrderItemInput> line = co_await entering;
    if (self && line)
        m_items->addItem(*line);
}

QCoro::Task<void> PurchaseOrderFormScreen::editItem(int index)
{
    QPointer<PurchaseOrderFormScreen> self(this);
    // A copy that lives in the coroutine until the sheet closes, so the line handed to the sheet
    // doesn't depend on the notifier's storage. An index outside it, negative or too large, ends
    // the call before a sheet opens.
    const std::vector<PurchaseOrderItemInput> lines = m_items->items();
    if (index < 0 || std::size_t(index) >= lines.size())
        co_return;
    auto entering = PurchaseOrderLineSheet::show(this, m_scope, lines[std::size_t(index)]);
    const std::optional<PurchaseOrderItemInput> line = co_await entering;
    if (self && line)
        m_items->updateItem(index, *line);
}

// Opens the scanner route, looks the code up and passes a found product on to addItem. Both scan
// buttons come here.
QCoro::Task<void> PurchaseOrderFormScreen::scanBarcode()
{
    QPointer<PurchaseOrderFormScreen> self(this);
    Router *router = Router::of(this);
    if (!router)
        co_return;
    auto scanning = router->pushNamed(u"scanner"_qs, {}, {{u"mode"_qs, u"stockTake"_qs}});
    // A route closed without a result gives an empty string, which ends the flow silently below.
    const QString code = (co_await scanning).toString();
    if (!self || code.isEmpty())
        co_return;
    // Stays empty if the lookup throws, so a failed lookup and an unknown code both end in the
    // "Product not found" message.
    std::optional<Product> product;
    try {
        ScannerService scanner(m_scope.service<PosRepository>());
        auto finding = scanner.findProduct(code);
        product = co_await finding;
    } catch (...) {
    }
    if (!self)
        co_return;
    if (!product) {
        VSnackBar::show(this, tr(u"Product not found"_qs, u"المنتج غير موجود"_qs), VSnackBarKind::error);
        co_return;
    }
    // Not awaited: the line sheet goes on as a task of its own, and this one ends.
    addItem(*product);
}

// Validates, writes through the repository and leaves the page on success. Supplier and lines are
// checked before the busy state is set, so those early returns have nothing to undo.
QCoro::Task<void> PurchaseOrderFormScreen::save()
{
    // A second tap during a write returns here, which keeps one new order from being created
    // twice.
    if (m_saving)
        co_return;
    // A snapshot: lines changed while the write is running don't alter what is being saved.
    const std::vector<PurchaseOrderItemInput> lines = m_items->items();
    if (!m_supplierId) {
        VSnackBar::show(this, tr(u"Select Supplier"_qs, u"اختر مورد"_qs), VSnackBarKind::error);
        co_return;
    }
    if (lines.empty()) {
        VSnackBar::show(this, tr(u"Add Item"_qs, u"إضافة عنصر"_qs), VSnackBarKind::error);
        co_return;
    }
    QPointer<PurchaseOrderFormScreen> self(this);
    m_saving = true;
    m_save->setLoading(true);
    // An empty field is stored as no notes instead of an empty string. Text made up of spaces
    // counts as notes, since nothing is trimmed.
    const std::optional<QString> notes =
        m_notes->text().isEmpty() ? std::nullopt : std::optional<QString>(m_notes->text());
    PurchaseOrderRepository &orders = m_scope.service<PurchaseOrderRepository>();
    std::optional<QString> failure;
    std::optional<QString> saved;
    try {
        if (m_orderId) {
            // The two calls take their arguments in different orders: update has the lines before
            // the expected date and the supplier last, create has the supplier first and the lines
            // after the expected date.
            auto updating = orders.update(*m_orderId, m_date, lines, m_expected, notes, m_supplierId);
            co_await updating;
            saved = m_orderId;
        } else {
            auto creating = orders.create(*m_supplierId, m_date, m_expected, lines, notes);
            saved = co_await creating;
        }
    } catch (const PurchaseOrderValidationException &e) {
        // A validation message is shown as it stands, whereas other failures get the "Error: "
        // prefix with the current exception's text.
        failure = e.message();
    } catch (...) {
        failure = tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + currentError();
    }
    // If the screen is gone, the write has still run to its end; there is just nobody left to
    // tell.
    if (!self)
        co_return;
    // Cleared before the failure is looked at, so Save can be pressed again after a refusal.
    m_saving = false;
    m_save->setLoading(false);
    if (failure) {
        VSnackBar::show(this, *failure, VSnackBarKind::error);
        co_return;
    }
    // Reached on success only, so a failed save leaves the id from an earlier one in place.
    m_savedId = saved;
    if (VSnackBar *bar =
            VSnackBar::show(this, tr(u"Purchase order saved successfully"_qs, u"تم حفظ أمر الشراء بنجاح"_qs)))
        bar->setFill(poSuccessGreen);
    // The router is looked up after the wait, and a form that is the bottom page stays open
    // because there is nothing to pop to.
    Router *router = Router::of(this);
    if (router && router->canPop())
        router->pop();
}

// A switch between left-to-right and right-to-left redraws the supplier prompt, the heading and
// the line cards in the matching language. The event may arrive while the constructor is still
// running, hence the test on m_lines, which is null until the cards exist.
void PurchaseOrderFormScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange && m_lines) {
        showSupplier();
        showLines();
        m_lines->showLines();
    }
}
