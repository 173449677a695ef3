/*
 * Builds the form that records a sales or purchase return, filled by hand or from a source
 * document, and saves it with or without approval. The lines live in ReturnItemsNotifier: its
 * changed signal rebuilds the cards, the total and the buttons. Party, source, date and refund
 * method are kept in the screen itself. Reads, pickers and saves are coroutines started by taps,
 * and they may resume after the screen has closed. On saving, submit gathers everything into one
 * ReturnDraft for ReturnRepository and goes back when that succeeds.
 */
#include "features/returns/ui/screens/create_return_screen.h"

#include "contacts_table.h"
#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/returns/data/return_exceptions.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/providers/return_items_notifier.h"
#include "features/returns/ui/widgets/return_contact_picker_sheet.h"
#include "features/returns/ui/widgets/return_line_card.h"
#include "features/returns/ui/widgets/return_order_picker_sheet.h"
#include "features/returns/ui/widgets/return_product_picker_sheet.h"
#include "features/returns/ui/widgets/return_quantity_dialog.h"
#include "features/returns/ui/widgets/return_source_banner.h"
#include "orders_table.h"
#include "products_table.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int maxFormWidth = 720;

// Both messages about a source returned in full are Arabic in either language.
const QString fullyReturnedOnOpen = u"تم ارتجاع هذه الفاتورة بالكامل — لا يمكن إنشاء مرتجع جديد"_qs;
// Ends in a colon because submit appends the text of the exception to it.
const QString fullyReturnedOnSave = u"تم ارتجاع هذه الفاتورة بالكامل: "_qs;

// Lets a field left blank reach the draft as none instead of as an empty string. Text made only of
// spaces is not empty and is kept.
std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// How a sales return is refunded: "cash", "bank" or "receivable", in this order.
std::vector<VSegmentedControl::Segment> refundMethodSegments(const QWidget *context)
{
    auto tr = [context](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(context, english, arabic);
    };
    // The first string of each segment is the key that the return records, the same in both
    // languages; only the second is translated.
    return {{u"cash"_qs, tr(u"Cash"_qs, u"نقدي"_qs)},
            {u"bank"_qs, tr(u"Bank"_qs, u"بنكي"_qs)},
            {u"receivable"_qs, tr(u"Receivable"_qs, u"ذمة"_qs)}};
}

VText *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600), parent);
    label->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
    return label;
}
// A field that opens a picker when tapped: an icon, the value (or a hint) on one line, and a
// chevron when it offers a list.
struct TapField
{
    // The struct owns nothing: the card belongs to the parent passed to tapField, and the text
    // sits inside the card.
    VCard *card;
    VText *text;
};

// The card gets the object name as given and the text inside it the same name with "Text" added,
// such as createReturnParty and createReturnPartyText. The text starts empty, so the caller has to
// fill it.
TapField tapField(const QWidget *screen, QWidget *parent, VIconData icon, bool chevron, const QString &name,
                  std::function<void()> onTap)
{
    const QColor ink = AppTheme::of(screen).mode.text2;
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *leading = new QLabel(content);
    leading->setPixmap(VIcon::toIcon(icon, ink).pixmap(18, 18));
    row->addWidget(leading);
    auto *text = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), content);
    text->setObjectName(name + u"Text"_qs);
    // A long party name is cut with an ellipsis, so the field keeps its height.
    text->setMaxLines(1);
    text->setOverflow(Qt::ElideRight);
    row->addWidget(text, 1);
    if (chevron) {
        auto *arrow = new QLabel(content);
        arrow->setPixmap(VIcon::toIcon(VIcons::chevDown, ink).pixmap(18, 18));
        row->addWidget(arrow);
    }
    auto *card = new VCard(content, parent);
    card->setObjectName(name);
    card->setPadding(QMargins(14, 12, 14, 12));
    card->setOnTap(std::move(onTap));
    return {card, text};
}
} // namespace

// Creates the fixed widgets once; later changes only alter their text, visibility and actions,
// while the line cards are rebuilt. The order of the addWidget calls is the order on screen. The
// show methods and refreshButtons use the member pointers set here without testing them, so they
// may run only after those widgets exist.
CreateReturnScreen::CreateReturnScreen(AppScope &scope, ReturnKind kind, std::optional<QString> sourceId,
                                       QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind), m_sourceId(std::move(sourceId)), m_returnDate(DateTime::now()),
      m_reason(new VTextController(this)), m_notes(new VTextController(this))
{
    const bool sales = kind == ReturnKind::sales;
    setObjectName(sales ? QStringLiteral("createSalesReturnScreen") : QStringLiteral("createPurchaseReturnScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(
        this, sales ? tr(u"Create Sales Return"_qs, u"إنشاء مرتجع مبيعات"_qs)
                    : tr(u"Create Purchase Return"_qs, u"إنشاء مرتجع مشتريات"_qs),
        u"createReturnBack"_qs, u"createReturnTitle"_qs);
    column->addLayout(bar.row);

    const VFormColumn formColumn =
        buildFormColumn(this, u"createReturnScroll"_qs, u"createReturnForm"_qs, maxFormWidth, 10);
    QWidget *form = formColumn.form;
    QVBoxLayout *fields = formColumn.fields;

    // Hidden until showSource has a document to show; its callback is the way to drop that
    // document again.
    m_banner = new ReturnSourceBanner([this] { unlink(); }, form);
    m_banner->hide();
    fields->addWidget(m_banner);

    fields->addWidget(sectionLabel(sales ? tr(u"Customer"_qs, u"عميل"_qs) : tr(u"Supplier"_qs, u"مورد"_qs), form));
    fields->addWidget(buildPartyField(form));
    fields->addWidget(sectionLabel(tr(u"Return Date"_qs, u"تاريخ المرتجع"_qs), form));
    fields->addWidget(buildDateField(form));

    // A purchase form creates neither the order button nor the refund control, so code shared by
    // both kinds must test m_refund before using it, as setRefundMethod does.
    if (sales) {
        fields->addSpacing(4);
        m_loadButton = new VButton(tr(u"Load from Order"_qs, u"تحميل من طلب"_qs), VButtonVariant::outlined,
                                   VButtonSize::md, form);
        m_loadButton->setObjectName(QStringLiteral("createReturnLoadOrder"));
        m_loadButton->setDsIcon(VIcons::invoice);
        m_loadButton->setFullWidth(true);
        m_loadButton->setOnPressed([this] { loadFromOrder(); });
        fields->addWidget(m_loadButton);
        fields->addSpacing(4);
        fields->addWidget(sectionLabel(tr(u"Refund Method"_qs, u"طريقة الاسترداد"_qs), form));
        m_refund = new VSegmentedControl(
            refundMethodSegments(form), [this](const QString &method) { setRefundMethod(method); }, form);
        m_refund->setObjectName(QStringLiteral("returnRefundMethod"));
        m_refund->setValue(m_refundMethod);
        fields->addWidget(m_refund);
    }

    auto textField = [&](const QString &label, VTextController *controller, const QString &name) {
        fields->addWidget(sectionLabel(label, form));
        auto *field = new VTextField(QString(), controller, form);
        field->setObjectName(name);
        field->setHint(label);
        field->setMaxLines(2);
        // A draft kept after a failed approval holds the old text, so a change of reason or notes
        // has to release it through edited.
        connect(controller, &VTextController::textChanged, this, [this] { edited(); });
        fields->addWidget(field);
        return field;
    };
    m_reasonField = textField(tr(u"Reason"_qs, u"السبب"_qs), m_reason, u"createReturnReason"_qs);
    m_notesField = textField(tr(u"Notes"_qs, u"ملاحظات"_qs), m_notes, u"createReturnNotes"_qs);

    fields->addSpacing(6);
    fields->addWidget(buildLinesHeader(form));
    // A column of its own, so cards can come and go in the middle of the form without moving the
    // fields around it.
    m_lines = new QVBoxLayout;
    m_lines->setContentsMargins(0, 0, 0, 0);
    m_lines->setSpacing(8);
    fields->addLayout(m_lines);
    fields->addSpacing(6);
    fields->addWidget(buildTotal(form));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // Neither button gets its action here; refreshButtons sets both, as the actions depend on the
    // lines and on a running save.
    m_saveButton = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::md, form);
    m_saveButton->setObjectName(QStringLiteral("createReturnSave"));
    m_saveButton->setDsIcon(VIcons::check);
    m_saveButton->setFullWidth(true);
    buttons->addWidget(m_saveButton, 1);
    m_approveButton =
        new VButton(tr(u"Approve Return"_qs, u"اعتماد المرتجع"_qs), VButtonVariant::outlined, VButtonSize::md, form);
    m_approveButton->setObjectName(QStringLiteral("createReturnApprove"));
    m_approveButton->setFullWidth(true);
    buttons->addWidget(m_approveButton, 1);
    fields->addSpacing(4);
    fields->addLayout(buttons);
    // Room under the buttons, so the phone shell's floating button never covers them.
    fields->addSpacing(48);
    fields->addStretch(1);
    column->addWidget(formColumn.scroll, 1);

    // The notifier belongs to the scope and is not tied to this form. Passing this as the context
    // makes Qt drop the connection when the screen is destroyed.
    connect(&m_scope.service<ReturnItemsNotifier>(), &ReturnItemsNotifier::changed, this, [this] {
        showLines();
        edited();
    });
    // These come last because showLines takes the form from m_saveButton and ends in
    // refreshButtons, which needs both buttons.
    showParty();
    showLines();
    // After the first frame, as the form opened from the order list finds the lines the list
    // put there and replaces them.
    QMetaObject::invokeMethod(this, [this] { open(); }, Qt::QueuedConnection);
}

CreateReturnScreen::~CreateReturnScreen() = default;

// Chooses between two texts written in the code, unlike Qt's own tr, which looks a string up in
// translation files.
QString CreateReturnScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *CreateReturnScreen::buildPartyField(QWidget *parent)
{
    const TapField field = tapField(this, parent, VIcons::user, true, u"createReturnParty"_qs, [this] { pickParty(); });
    m_partyField = field.card;
    m_partyText = field.text;
    return m_partyField;
}

QWidget *CreateReturnScreen::buildDateField(QWidget *parent)
{
    const TapField field = tapField(this, parent, VIcons::calendar, false, u"createReturnDate"_qs, [this] { pickDate(); });
    m_dateField = field.card;
    m_dateText = field.text;
    m_dateText->setText(Formatters::date(m_returnDate));
    return m_dateField;
}

QWidget *CreateReturnScreen::buildLinesHeader(QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *title = new VText(tr(u"Return Items"_qs, u"عناصر المرتجع"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), header);
    title->setObjectName(QStringLiteral("createReturnItemsTitle"));
    row->addWidget(title, 1);
    m_addButton = new VButton(tr(u"Add Item"_qs, u"إضافة عنصر"_qs), VButtonVariant::ghost, VButtonSize::sm, header);
    m_addButton->setObjectName(QStringLiteral("createReturnAddItem"));
    m_addButton->setDsIcon(VIcons::plus);
    m_addButton->setOnPressed([this] { addItem(); });
    row->addWidget(m_addButton);
    return header;
}

QWidget *CreateReturnScreen::buildTotal(QWidget *parent)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new VText(tr(u"Return Total"_qs, u"إجمالي المرتجع"_qs),
                             AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), content),
                   1);
    m_totalText = new VText(Formatters::amount(0), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700),
                            content);
    m_totalText->setObjectName(QStringLiteral("createReturnTotal"));
    row->addWidget(m_totalText);
    auto *card = new VCard(content, parent);
    card->setObjectName(QStringLiteral("createReturnTotalCard"));
    card->setPadding(QMargins(16, 14, 16, 14));
    return card;
}

// Adds up ReturnLineCard::totalOf over the lines, so the rule for a line's total stays in one
// place. Nothing is cached: each call reads the notifier, and an empty list gives 0.
double CreateReturnScreen::total() const
{
    double sum = 0;
    for (const ReturnItemInput &line : m_scope.service<ReturnItemsNotifier>().items())
        sum += ReturnLineCard::totalOf(line);
    return sum;
}

// Empties the shared lines first; that emits changed at once, so the cards are redrawn before any
// document is read. As preload handles its own failures, m_opened is set even when the source
// could not be loaded.
QCoro::Task<void> CreateReturnScreen::open()
{
    // The coroutine can outlast the widget, and this would then dangle; the QPointer turns null
    // instead. The other coroutines here guard themselves in the same way.
    QPointer<CreateReturnScreen> self(this);
    m_scope.service<ReturnItemsNotifier>().clear();
    if (m_sourceId) {
        auto loading = preload(*m_sourceId);
        co_await loading;
    }
    if (self)
        m_opened = true;
}

// Puts a document's remaining lines, its party and its reference on the form, both for the source
// given at opening and for an order picked later. The form is altered only once the document has
// been read and accepted, so a failed read leaves it as it was.
QCoro::Task<void> CreateReturnScreen::preload(QString sourceId)
{
    QPointer<CreateReturnScreen> self(this);
    ReturnRepository &returns = m_scope.service<ReturnRepository>();
    std::optional<ReturnSource> source;
    try {
        auto loading = returns.loadSource(m_kind, sourceId);
        source = co_await loading;
    } catch (...) {
        if (self)
            VSnackBar::show(this, ResponsiveContext::currentFailure(this), VSnackBarKind::error);
        co_return;
    }
    // loadSource gives none for a document without a row; the form then stays as it is, with no
    // message.
    if (!self || !source)
        co_return;
    // Tested before the lines are cleared: a source returned in full brings no lines, so going on
    // would wipe those already entered.
    if (source->returnStatus == u"full") {
        VSnackBar::show(this, fullyReturnedOnOpen, VSnackBarKind::error);
        co_return;
    }
    ReturnItemsNotifier &lines = m_scope.service<ReturnItemsNotifier>();
    // The clear and each addItem emit changed, so a source with 3 lines rebuilds the cards 4
    // times, the last time with all 3.
    lines.clear();
    for (const ReturnItemInput &line : source->remaining)
        lines.addItem(line);
    // Without a party of its own (or one missing here) the source leaves the chosen one.
    if (source->partyId) {
        m_partyId = source->partyId;
        // A party without a name gives an empty text and not none, because showParty takes none to
        // mean that no party is chosen and would show the hint.
        m_partyName = source->partyName.value_or(QString());
    }
    // Moved from here on, so the lines and party must be taken from source above this point;
    // showSource reads m_source.
    m_source = std::move(source);
    showParty();
    showSource();
    edited();
}

// Offers at most 50 completed orders and passes the picked one to preload, which replaces the
// lines on the form. Having no orders, or closing the sheet without a choice, changes nothing.
QCoro::Task<void> CreateReturnScreen::loadFromOrder()
{
    QPointer<CreateReturnScreen> self(this);
    std::vector<Order> orders;
    try {
        auto reading = m_scope.service<ReturnRepository>().recentCompletedOrders(50);
        orders = co_await reading;
    } catch (...) {
        if (self)
            VSnackBar::show(this, ResponsiveContext::currentFailure(this), VSnackBarKind::error);
        co_return;
    }
    if (!self)
        co_return;
    if (orders.empty()) {
        VSnackBar::show(this, tr(u"No data available"_qs, u"لا توجد بيانات"_qs));
        co_return;
    }
    auto picking = ReturnOrderPickerSheet::pick(this, std::move(orders));
    const std::optional<Order> picked = co_await picking;
    if (!self || !picked)
        co_return;
    auto loading = preload(picked->id);
    co_await loading;
}

QCoro::Task<void> CreateReturnScreen::pickParty()
{
    QPointer<CreateReturnScreen> self(this);
    std::vector<Contact> contacts;
    try {
        auto reading = m_scope.service<ReturnRepository>().parties(m_kind);
        contacts = co_await reading;
    } catch (...) {
        if (self)
            VSnackBar::show(this, ResponsiveContext::currentFailure(this), VSnackBarKind::error);
        co_return;
    }
    if (!self)
        co_return;
    const bool sales = m_kind == ReturnKind::sales;
    const QString title = sales ? tr(u"Select Customer"_qs, u"اختر عميل"_qs) : tr(u"Select Supplier"_qs, u"اختر مورد"_qs);
    const QString empty =
        sales ? tr(u"No customers found"_qs, u"لا يوجد عملاء"_qs) : tr(u"No suppliers found"_qs, u"لا يوجد موردون"_qs);
    auto picking = ReturnContactPickerSheet::pick(this, std::move(contacts), title, empty);
    const std::optional<Contact> picked = co_await picking;
    if (!self || !picked)
        co_return;
    // Id and name are set together: the draft carries the id, while the field shows the name. The
    // lines and a linked source are left alone.
    m_partyId = picked->id;
    m_partyName = picked->name;
    showParty();
    edited();
}

// Goes through three steps, reading the products, picking one and asking for its quantity, and
// stopping at one of them leaves the lines unchanged. A product already on the form gets a second
// line, as the notifier appends without merging.
QCoro::Task<void> CreateReturnScreen::addItem()
{
    QPointer<CreateReturnScreen> self(this);
    std::vector<Product> products;
    try {
        auto reading = m_scope.service<ReturnRepository>().activeProducts();
        products = co_await reading;
    } catch (...) {
        if (self)
            VSnackBar::show(this, ResponsiveContext::currentFailure(this), VSnackBarKind::error);
        co_return;
    }
    if (!self)
        co_return;
    auto picking = ReturnProductPickerSheet::pick(this, std::move(products), m_kind);
    const std::optional<Product> product = co_await picking;
    if (!self || !product)
        co_return;
    auto asking = ReturnQuantityDialog::ask(this, *product, m_kind);
    const std::optional<ReturnItemInput> line = co_await asking;
    if (!self || !line)
        co_return;
    // The changed signal redraws the cards and calls edited, so neither is called here.
    m_scope.service<ReturnItemsNotifier>().addItem(*line);
}

QCoro::Task<void> CreateReturnScreen::pickDate()
{
    QPointer<CreateReturnScreen> self(this);
    const QDate today = QDate::currentDate();
    // The stored milliseconds are read as local time, matching the conversion back below, so the
    // picker opens on the day the field shows.
    const QDate current = QDateTime::fromMSecsSinceEpoch(m_returnDate.toMSecs()).date();
    auto asking = VDatePicker::pick(this, current, QDate(2020, 1, 1), today);
    const std::optional<QDate> picked = co_await asking;
    if (!self || !picked)
        co_return;
    // A picked day is stored as its local midnight. A date that is never picked keeps the time at
    // which the form was created.
    m_returnDate = DateTime::fromMSecs(QDateTime(*picked, QTime(0, 0)).toMSecsSinceEpoch());
    m_dateText->setText(Formatters::date(m_returnDate));
    edited();
}

// Drops the document together with the party and the lines, including a party chosen by hand after
// loading. Date, refund method, reason and notes stay. m_source is reset before showSource, which
// hides the banner when it finds none.
void CreateReturnScreen::unlink()
{
    m_source.reset();
    m_partyId.reset();
    m_partyName.reset();
    showParty();
    showSource();
    m_scope.service<ReturnItemsNotifier>().clear();
    edited();
}

void CreateReturnScreen::setRefundMethod(const QString &method)
{
    // Choosing the method already set is no edit, so a draft waiting for its approval is kept.
    if (method == m_refundMethod)
        return;
    m_refundMethod = method;
    if (m_refund)
        m_refund->setValue(method);
    edited();
}

QCoro::Task<void> CreateReturnScreen::save()
{
    return submit(false);
}

QCoro::Task<void> CreateReturnScreen::saveAndApprove()
{
    return submit(true);
}

// Creating and approving are two separate writes, so the second can fail after the first has been
// stored. Say Approve creates draft A and the approval fails: the form stays open with A in
// m_keptDraftId, and pressing again approves A without creating anything. If the notes are changed
// in between, edited forgets A and the next press creates a new return from the form.
QCoro::Task<void> CreateReturnScreen::submit(bool approve)
{
    if (m_busy)
        co_return;
    // Set before the first await. Up to there the coroutine runs without returning to the event
    // loop, so no second press can get between the test and this line.
    m_busy = true;
    refreshButtons();
    QPointer<CreateReturnScreen> self(this);
    // Both are taken before the awaits, because the approval still runs if the screen is closed
    // while the draft is being created, and m_scope and m_kind can no longer be read then.
    ReturnRepository &returns = m_scope.service<ReturnRepository>();
    const ReturnKind kind = m_kind;
    std::optional<QString> failure;
    bool fullyReturned = false;
    try {
        QString id;
        // With a kept draft a plain Save writes nothing, as the return is already stored, and goes
        // straight to the success message.
        if (m_keptDraftId) {
            id = *m_keptDraftId;
        } else {
            ReturnDraft draft;
            draft.kind = kind;
            draft.contactId = m_partyId;
            // Copied, not moved, so the lines are still on the form for another try after a
            // failure.
            draft.items = m_scope.service<ReturnItemsNotifier>().items();
            draft.notes = unlessEmpty(m_notes->text());
            draft.sourceId = m_source ? std::optional<QString>(m_source->id) : std::nullopt;
            draft.reason = unlessEmpty(m_reason->text());
            // A purchase form has no refund control, so the member's value is left out of its
            // draft.
            draft.refundMethod = kind == ReturnKind::sales ? m_refundMethod : QString();
            draft.returnDate = m_returnDate;
            auto creating = returns.createReturn(std::move(draft));
            id = co_await creating;
            // Kept until the save has gone through: an approval that fails next leaves this draft,
            // and the next press approves it rather than recording the lines a second time.
            if (self)
                m_keptDraftId = id;
        }
        if (approve) {
            auto approving = returns.approveReturn(kind, id);
            co_await approving;
        }
    } catch (const InvoiceFullyReturnedException &e) {
        // Needs its own handler ahead of the general one, which would catch it too. preload turns
        // away a source already returned in full, but the source can become so between loading and
        // saving. This is the one failure shown in the error style.
        fullyReturned = true;
        failure = fullyReturnedOnSave + ResponsiveContext::failureText(self, e.message());
    } catch (...) {
        // Called without the exception, so it has to run inside the handler, while that exception
        // is still the current one.
        failure = ResponsiveContext::currentFailure(self);
    }
    // With the screen gone, the writes already made stand and their result is not shown.
    if (!self)
        co_return;
    // Released on failure too; otherwise submit would turn away every later press.
    m_busy = false;
    refreshButtons();
    if (failure) {
        VSnackBar::show(this, *failure, fullyReturned ? VSnackBarKind::error : VSnackBarKind::normal);
        co_return;
    }
    VSnackBar::show(this, approve ? tr(u"Return approved successfully"_qs, u"تم اعتماد المرتجع بنجاح"_qs)
                                  : tr(u"Return created successfully"_qs, u"تم إنشاء المرتجع بنجاح"_qs));
    if (Router *router = Router::of(this))
        router->back();
}

// Goes by the name, not the id: none shows the hint in the hint colour. Each branch sets both text
// and colour, because the same widget switches back and forth as a party is chosen or dropped.
void CreateReturnScreen::showParty()
{
    const bool sales = m_kind == ReturnKind::sales;
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    if (m_partyName) {
        m_partyText->setText(*m_partyName);
        m_partyText->setThemedColor(light.mode.text, dark.mode.text);
        return;
    }
    m_partyText->setText(sales ? tr(u"Select Customer"_qs, u"اختر عميل"_qs) : tr(u"Select Supplier"_qs, u"اختر مورد"_qs));
    m_partyText->setThemedColor(light.inputHint, dark.inputHint);
}

void CreateReturnScreen::showSource()
{
    // Set before the early return, so that dropping the source hides the banner; its old text can
    // stay, since setSource runs before it is needed again.
    m_banner->setVisible(m_source.has_value());
    if (!m_source)
        return;
    m_banner->setSource(ReturnSourceBanner::titleFor(m_source->reference),
                        Formatters::amount(m_source->amount) + u" — "_qs + Formatters::date(m_source->date));
}

void CreateReturnScreen::showLines()
{
    const std::vector<ReturnItemInput> &items = m_scope.service<ReturnItemsNotifier>().items();
    // The old cards leave the column at once; a card whose delete button is being pressed goes
    // once that press is over.
    for (ReturnLineCard *card : std::as_const(m_lineCards)) {
        m_lines->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_lineCards.clear();
    for (int i = 0; i < int(items.size()); ++i) {
        // The parent of m_saveButton is the form widget, so the cards become children of the form
        // that holds their column.
        auto *card = new ReturnLineCard(
            items[std::size_t(i)], [this, i] { m_scope.service<ReturnItemsNotifier>().removeItem(i); },
            m_saveButton->parentWidget());
        card->setObjectName(u"returnLine:"_qs + QString::number(i));
        m_lines->addWidget(card);
        m_lineCards << card;
    }
    // Made on the first call and afterwards only shown or hidden. Its place among the cards does
    // not matter, as it is visible only when there are none.
    if (!m_emptyLines) {
        auto *text = new VText(tr(u"Add Item"_qs, u"إضافة عنصر"_qs), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}));
        text->setThemedColor(AppTheme::of(Brightness::Light).inputHint, AppTheme::of(Brightness::Dark).inputHint);
        text->setAlignment(Qt::AlignCenter);
        m_emptyLines = new VCard(text, m_saveButton->parentWidget());
        m_emptyLines->setObjectName(QStringLiteral("createReturnNoLines"));
        m_emptyLines->setPadding(QMargins(16, 22, 16, 22));
        m_lines->addWidget(m_emptyLines);
    }
    m_emptyLines->setVisible(items.empty());
    m_totalText->setText(Formatters::amount(total()));
    refreshButtons();
}

// An empty function leaves a button without an action. Both buttons need at least one line, and
// Approve also needs that no save is running. Save keeps its action while busy and relies on the
// m_busy test in submit. Run it after a change to the lines or to m_busy.
void CreateReturnScreen::refreshButtons()
{
    const bool hasLines = !m_scope.service<ReturnItemsNotifier>().items().empty();
    m_saveButton->setLoading(m_busy);
    m_saveButton->setOnPressed(hasLines ? std::function<void()>([this] { save(); }) : std::function<void()>());
    m_approveButton->setOnPressed(hasLines && !m_busy ? std::function<void()>([this] { saveAndApprove(); })
                                                      : std::function<void()>());
}

// Called when lines, party, source, date, refund method, reason or notes change. A draft kept from
// an earlier press no longer matches the form then, so its id is forgotten and the next press
// creates a return from what is shown. A new input on this form has to call it too, or a retry
// would approve the old contents.
void CreateReturnScreen::edited()
{
    m_keptDraftId.reset();
}
