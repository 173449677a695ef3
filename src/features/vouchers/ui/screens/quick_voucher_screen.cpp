/*
 * Builds a short form for an amount moving between a cash source and a counterpart account, and
 * saves it as a voucher. A QuickVoucherKind supplies what differs between the two variants, from
 * texts and colours to section order. Once the event loop runs, the sources and the default
 * counterpart are looked up; each answer, and each change of amount, source or counterpart, ends
 * in refreshSave, which enables saving only when canSave holds. The coroutines wait on dialogs,
 * look-ups and writes that the screen may not survive, so they check a QPointer to it before using
 * members again.
 */
#include "features/vouchers/ui/screens/quick_voucher_screen.h"

#include "accounts_table.h"
#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/accounts/data/account_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/providers/quick_voucher_providers.h"
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/amount_input_field.h"
#include "features/vouchers/ui/widgets/expert_warning_dialog.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcorotimer.h>

#include <chrono>
#include <cmath>

namespace {
// These colour the source chips of both kinds, so cash is green on a receipt and red on a payment
// while bank stays blue on both.
const QColor receiptGreen = AppColors::accent;
const QColor paymentRed = AppColors::danger;
const QColor bankBlue = AppColors::info;
const QColor pettyAmber = AppColors::warn;
} // namespace

const QuickVoucherKind &QuickVoucherKind::receipt()
{
    // Built once, on the first call, and kept until the program ends. The screen stores only a
    // reference to its kind, so a kind passed to it must live as long as the screen does. The
    // values are positional and follow the field order of QuickVoucherKind: the first flag is
    // counterpartFirst, the second handsOverSuppliers.
    static const QuickVoucherKind kind{
        u"RV"_qs,
        receiptGreen,
        {{QuickVoucherSource::cash, receiptGreen}, {QuickVoucherSource::bank, bankBlue}},
        u"accounts_receivable"_qs,
        true,
        ContactPickerKind::customers,
        false,
        {u"Quick Receipt"_qs, u"سند قبض سريع"_qs},
        {u"Record incoming cash or bank payment"_qs, u"تسجيل دفعة نقدية أو بنكية واردة"_qs},
        {u"Received From"_qs, u"مستلم من"_qs},
        {u"Deposit Into"_qs, u"إيداع في"_qs},
        {u"Customer (None)"_qs, u"عميل (بدون)"_qs},
        {u"Select Customer"_qs, u"اختر عميل"_qs},
    };
    return kind;
}

const QuickVoucherKind &QuickVoucherKind::payment()
{
    // The two flags are the reverse of the receipt's: the source section comes before the
    // counterpart's, and a supplier picked as contact leaves this form for the supplier payment
    // sheet. Petty cash is offered here only, not on a receipt.
    static const QuickVoucherKind kind{
        u"PV"_qs,
        paymentRed,
        {{QuickVoucherSource::cash, paymentRed},
         {QuickVoucherSource::bank, bankBlue},
         {QuickVoucherSource::pettyCash, pettyAmber}},
        u"accounts_payable"_qs,
        false,
        ContactPickerKind::suppliers,
        true,
        {u"Quick Payment"_qs, u"سند صرف سريع"_qs},
        {u"Record outgoing cash or bank payment"_qs, u"تسجيل دفعة نقدية أو بنكية صادرة"_qs},
        {u"Pay To / For"_qs, u"الدفع إلى / لأجل"_qs},
        {u"Pay From"_qs, u"الدفع من"_qs},
        {u"Supplier (None)"_qs, u"مورد (بدون)"_qs},
        {u"Select Supplier"_qs, u"اختر مورد"_qs},
    };
    return kind;
}

QuickVoucherScreen::QuickVoucherScreen(AppScope &scope, const QuickVoucherKind &kind, std::optional<QString> contactId,
                                       std::optional<QString> contactName, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind), m_amountCtrl(new VTextController(this)),
      m_narrationCtrl(new VTextController(this))
{
    // Any type other than RV is treated as a payment, here and for the arrow in the header.
    setObjectName(kind.type == u"RV" ? QStringLiteral("quickReceiptScreen") : QStringLiteral("quickPaymentScreen"));
    // A name that comes without an id is dropped, because the id alone decides whether a contact
    // is attached. An id without a name is kept with an empty name.
    if (contactId && !contactId->isEmpty()) {
        m_contactId = contactId;
        m_contactName = contactName.value_or(QString());
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar = buildScreenBar(this, tr(kind.title), u"quickVoucherBack"_qs, u"quickVoucherTitle"_qs);
    m_back = bar.back;
    // The task returned by save() is dropped here. A QCoro task runs on without its handle, so
    // nothing waits for it or cancels it when the screen closes; save() has to guard itself.
    m_save = buildSaveButton(this, u"quickVoucherSave"_qs, [this] { save(); });
    bar.row->addWidget(m_save);
    column->addLayout(bar.row);

    const VFormColumn formColumn =
        buildFormColumn(this, u"quickVoucherScroll"_qs, u"quickVoucherForm"_qs, maxFormWidth, 10);
    QScrollArea *scroll = formColumn.scroll;
    QWidget *form = formColumn.form;
    QVBoxLayout *fields = formColumn.fields;

    fields->addWidget(
        buildVoucherTypeHeader(form, u"quickVoucher"_qs, kind.colour,
                               VIcon::toIcon(kind.type == u"RV" ? VIcons::arrowDown : VIcons::arrowUp, kind.colour),
                               tr(kind.title), tr(kind.description), kind.type));
    fields->addSpacing(6);
    m_amount =
        new AmountInputField(m_amountCtrl, true, form, ResponsiveContext::localized(this, u"Amount"_qs, u"المبلغ"_qs));
    m_amount->setObjectName(QStringLiteral("quickVoucherAmount"));
    // The error set by a failed save goes away with the first edit, before the new amount has been
    // judged; the button then shows whether the amount will do.
    connect(m_amount, &AmountInputField::changed, this, [this] {
        m_amount->setErrorText(std::nullopt);
        refreshSave();
    });
    fields->addWidget(m_amount);

    const QColor primary = AppTheme::of(this).colorScheme.primary;
    QWidget *counterpartLabel = buildSectionLabel(kind.counterpartSection, VIcon::toIcon(VIcons::user, primary), form);
    QWidget *counterpart = buildCounterpart(form);
    QWidget *sourceLabel = buildSectionLabel(kind.sourceSection, VIcon::toIcon(VIcons::cash, primary), form);
    m_sources = new VoucherSourceChips(kind.sources, u"quickVoucher"_qs, form);
    connect(m_sources, &VoucherSourceChips::chosenChanged, this, &QuickVoucherScreen::refreshSave);
    // Counted apart from the chosen source, since the look-up can finish without one;
    // defaultsLoaded() waits for this flag and for the counterpart's.
    connect(m_sources, &VoucherSourceChips::loaded, this, [this] {
        m_sourcesLoaded = true;
        refreshSave();
    });
    QWidget *sources = m_sources;
    // Both sections are built above whatever the kind, and only their place in the layout is
    // chosen here. A label must be added right before its own field, as nothing else ties the two
    // together.
    if (kind.counterpartFirst) {
        fields->addWidget(counterpartLabel);
        fields->addWidget(counterpart);
        fields->addWidget(sourceLabel);
        fields->addWidget(sources);
    } else {
        fields->addWidget(sourceLabel);
        fields->addWidget(sources);
        fields->addWidget(counterpartLabel);
        fields->addWidget(counterpart);
    }
    fields->addWidget(buildSectionLabel(kind.contactSection, VIcon::toIcon(VIcons::user, primary), form));
    m_contactField = new VoucherPickField(tr(kind.contactHint), u"quickVoucher"_qs, form);
    connect(m_contactField, &VoucherPickField::tapped, this, [this] { pickContact(); });
    // Id and name are reset together, since showContact looks at the id to decide whether there is
    // a contact and then takes the name as it finds it.
    connect(m_contactField, &VoucherPickField::cleared, this, [this] {
        m_contactId.reset();
        m_contactName.reset();
        showContact();
    });
    fields->addWidget(m_contactField);
    fields->addWidget(
        buildSectionLabel({u"Voucher Date"_qs, u"تاريخ القيد"_qs}, VIcon::toIcon(VIcons::calendar, primary), form));
    m_dateField = new VoucherDateField(DateTime::now(), u"quickVoucher"_qs, form);
    fields->addWidget(m_dateField);
    fields->addWidget(buildSectionLabel({u"Narration"_qs, u"البيان"_qs}, VIcon::toIcon(VIcons::edit, primary), form));
    m_narration = new VTextField(QString(), m_narrationCtrl, form);
    m_narration->setObjectName(QStringLiteral("quickVoucherNarration"));
    m_narration->setHint(ResponsiveContext::localized(this, u"Description"_qs, u"الوصف"_qs));
    m_narration->setMaxLines(3);
    fields->addWidget(m_narration);
    fields->addSpacing(6);
    fields->addWidget(buildAutoApprove(form));
    fields->addStretch(1);
    column->addWidget(scroll, 1);

    showContact();
    refreshSave();
    // After the first frame, as the two look-ups may answer in either order.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Both signals of m_sources are connected by now, so an answer that comes at once is
            // still heard. The call is queued on this screen, and Qt drops it if the screen is
            // destroyed first.
            m_sources->load(m_scope.service<AccountRepository>());
            loadCounterpart();
        },
        Qt::QueuedConnection);
}

QuickVoucherScreen::~QuickVoucherScreen() = default;

// This is not Qt's translation look-up: both texts come with the call and the current language
// picks one. The result is a plain string, so texts set from it while the form is built stay in
// the language of that moment.
QString QuickVoucherScreen::tr(const QuickVoucherKind::Texts &texts) const
{
    return ResponsiveContext::localized(this, texts.english, texts.arabic);
}

QWidget *QuickVoucherScreen::buildSectionLabel(const QuickVoucherKind::Texts &title, const QIcon &icon, QWidget *parent)
{
    return buildVoucherSectionLabel(parent, u"quickVoucher"_qs, title.english, tr(title), icon);
}

// Builds the notice and the account field as one block, so that the constructor can place them
// before or after the source section. The field starts with a locked action that leads to
// unlockCounterpart, while loadCounterpart fills it from code without passing through the warning.
QWidget *QuickVoucherScreen::buildCounterpart(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *notice =
        new QLabel(ResponsiveContext::localized(this, u"Auto-filled — only modify if you are a qualified accountant"_qs,
                                                u"حقل تلقائي — لا يُعدّل إلا من قبل محاسب مختص"_qs),
                   box);
    notice->setObjectName(QStringLiteral("quickVoucherExpertNotice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 6px 10px; }")
                              .arg(AppColors::warnDeep.name(),
                                   AppColors::withOpacity(AppColors::warnBright, 0.18).name(QColor::HexArgb)));
    m_expertNotice = notice;
    column->addWidget(notice);
    m_counterpartField = new AccountSearchField(m_scope, box);
    m_counterpartField->setObjectName(QStringLiteral("quickVoucherCounterpart"));
    m_counterpartField->setLockedAction([this] { unlockCounterpart(); });
    connect(m_counterpartField, &AccountSearchField::selected, this,
            [this](const QString &id, const QString &name, const QString &code) {
                // The screen's own copy is what canSave and save read; setSelection only makes the
                // field show it. Both have to be set together, as loadCounterpart also does, or
                // the form would show one account and save another.
                m_counterpart = Selected{id, name, code};
                m_counterpartField->setSelection(id, name);
                refreshSave();
            });
    column->addWidget(m_counterpartField);
    return box;
}

QWidget *QuickVoucherScreen::buildAutoApprove(QWidget *parent)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *icon = new QLabel(content);
    icon->setObjectName(QStringLiteral("quickVoucherAutoApproveIcon"));
    const QColor idle = AppTheme::of(this).mode.text2;
    icon->setPixmap(VIcon::toIcon(VIcons::check, idle).pixmap(22, 22));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new VText(ResponsiveContext::localized(this, u"Approve Immediately"_qs, u"اعتماد فوري"_qs),
                               AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), content));
    auto *subtitle = new VText(ResponsiveContext::localized(this, u"Approve and update account balances now"_qs,
                                                            u"اعتماد القيد وتحديث أرصدة الحسابات الآن"_qs),
                               AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), content);
    subtitle->setMaxLines(2);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    m_autoApprove = new QCheckBox(content);
    m_autoApprove->setObjectName(QStringLiteral("quickVoucherAutoApprove"));
    // The icon is the context of the connection, so the connection ends with the icon that the
    // lambda points to. The green is the same for both kinds, even on a payment.
    connect(m_autoApprove, &QCheckBox::toggled, icon, [icon, idle](bool on) {
        icon->setPixmap(VIcon::toIcon(VIcons::check, on ? receiptGreen : idle).pixmap(22, 22));
    });
    row->addWidget(m_autoApprove);
    auto *card = new VCard(content, parent);
    card->setObjectName(QStringLiteral("quickVoucherAutoApproveCard"));
    card->setPadding(QMargins(14, 10, 14, 10));
    return card;
}

const std::optional<QuickVoucherScreen::Selected> &QuickVoucherScreen::source() const
{
    return m_sources->chosen();
}

DateTime QuickVoucherScreen::voucherDate() const
{
    return m_dateField->date();
}

VText *QuickVoucherScreen::sourceLine() const
{
    return m_sources->line();
}

QWidget *QuickVoucherScreen::contactField() const
{
    return m_contactField;
}

VText *QuickVoucherScreen::contactText() const
{
    return m_contactField->text();
}

VIconButton *QuickVoucherScreen::contactClearButton() const
{
    return m_contactField->clearButton();
}

QWidget *QuickVoucherScreen::dateField() const
{
    return m_dateField;
}

VText *QuickVoucherScreen::dateText() const
{
    return m_dateField->text();
}

void QuickVoucherScreen::openDatePicker()
{
    m_dateField->pick();
}

// Fills the counterpart with the account holding the kind's role. A failed look-up and one that
// finds nobody end alike: the field stays empty, saving stays disabled, and the look-up still
// counts as answered.
QCoro::Task<void> QuickVoucherScreen::loadCounterpart()
{
    QPointer<QuickVoucherScreen> self(this);
    std::optional<Account> holder;
    try {
        // Several holders of the role: the earliest created is the one the books use.
        auto read = m_scope.service<AccountRepository>().getDefaultAccount(m_kind.counterpartRole);
        holder = co_await read;
    } catch (...) {
        // Left empty; an expert can still choose one.
    }
    if (!self)
        co_return;
    m_counterpartLoaded = true;
    // An account chosen while the look-up was running wins over the default, which would otherwise
    // overwrite it without a word.
    if (holder && !m_counterpart) {
        m_counterpart = VoucherAccountChoice::of(this, *holder);
        m_counterpartField->setSelection(m_counterpart->id, m_counterpart->name);
    }
    refreshSave();
}

// Asks for confirmation before the counterpart may be changed by hand. A refusal leaves everything
// as it was, so the next try asks again; a consent holds for the rest of this screen's life, as
// nothing sets m_expert back.
QCoro::Task<void> QuickVoucherScreen::unlockCounterpart()
{
    if (m_expert || m_asking)
        co_return;
    QPointer<QuickVoucherScreen> self(this);
    // Set before the wait and cleared right after it, on refusal too. Left set, it would block
    // every later attempt to unlock the field.
    m_asking = true;
    auto asked = ExpertWarning::ask(this, ExpertWarning::Kind::counterpartAccount);
    const bool proceed = co_await asked;
    if (!self)
        co_return;
    m_asking = false;
    if (!proceed)
        co_return;
    m_expert = true;
    m_expertNotice->hide();
    // An empty action replaces the one that opened the warning.
    m_counterpartField->setLockedAction({});
}

void QuickVoucherScreen::showContact()
{
    // A contact without a name still passes an empty string, not an absent value, so the field can
    // tell it from having no contact.
    m_contactField->setValue(m_contactId ? std::optional<QString>(m_contactName.value_or(QString())) : std::nullopt);
}

// Lets the user choose a contact from the kind's own list. Closing the sheet without a choice
// keeps the contact that was attached before.
QCoro::Task<void> QuickVoucherScreen::pickContact()
{
    if (m_picking)
        co_return;
    QPointer<QuickVoucherScreen> self(this);
    m_picking = true;
    auto picked = ContactPickerSheet::pick(this, m_scope.service<ContactRepository>(), m_kind.contacts);
    const std::optional<Contact> contact = co_await picked;
    if (!self)
        co_return;
    m_picking = false;
    if (!contact)
        co_return;
    // Both conditions count: on a payment, a contact that is not a supplier is attached like any
    // other, and on a receipt a supplier is too. On a hand-over the contact already on the form is
    // left unchanged.
    if (m_kind.handsOverSuppliers && contact->isSupplier) {
        handOver(contact->id);
        co_return;
    }
    m_contactId = contact->id;
    m_contactName = contact->name;
    showContact();
}

// The id is taken by value because this coroutine goes on after pickContact has ended and its
// contact is gone.
QCoro::Task<void> QuickVoucherScreen::handOver(QString supplierId)
{
    QPointer<QuickVoucherScreen> self(this);
    // A supplier's payment settles its dues; recorded here it would leave them open.
    VToast::show(this, u"تم تحويلك لشاشة تسديد المورد الموحّدة — تضمن دقة الحسابات"_qs,
                 {VToastKind::info, VToastPosition::bottomCenter, {}, std::chrono::milliseconds(4000)});
    // The notice stays for 4000 ms and the sheet opens after 250 ms, so the text can still be read
    // while the sheet appears.
    auto waited = QCoro::sleepFor(std::chrono::milliseconds(handOverDelayMs));
    co_await waited;
    if (!self)
        co_return;
    auto recorded = showRecordSupplierPaymentSheet(m_scope, this, supplierId);
    const std::optional<QString> payment = co_await recorded;
    // A sheet closed without a payment returns to this form with its entries intact. Only a
    // recorded payment leaves the form, as the voucher is then no longer needed.
    if (!self || !payment)
        co_return;
    if (Router *router = Router::of(this))
        router->back();
}

double QuickVoucherScreen::amountFrom(const QString &text)
{
    bool ok = false;
    // Reads with the C locale, so the decimal sign is a point whatever language the form is in: "
    // 12.5 " gives 12.5 and "abc" gives 0. Text that parses as infinity or NaN also becomes 0,
    // which keeps such values out of the comparisons in canSave and save.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

bool QuickVoucherScreen::canSave() const
{
    // With a source and a counterpart chosen, "0.5" allows saving, while "0", "-5" and an empty
    // field do not.
    return m_sources->chosen() && m_counterpart && amountFrom(m_amountCtrl->text()) > 0;
}

void QuickVoucherScreen::refreshSave()
{
    m_save->setEnabled(canSave() && !m_saving);
}

void QuickVoucherScreen::setSaving(bool saving)
{
    // The flag has to change before refreshSave runs, because that reads it to decide whether the
    // button is enabled.
    m_saving = saving;
    m_save->setLoading(saving);
    refreshSave();
}

std::vector<VChip *> QuickVoucherScreen::sourceChips() const
{
    return m_sources->chips();
}

VChip *QuickVoucherScreen::sourceChip(QuickVoucherSource source) const
{
    return m_sources->chip(source);
}

// Checks the entries, writes the voucher and moves on to its detail page. The checks of canSave
// are repeated here, so the rules hold however save() is reached; a bad amount is explained at its
// field, while a missing account just ends the attempt.
QCoro::Task<void> QuickVoucherScreen::save()
{
    if (m_saving)
        co_return;
    const double amount = amountFrom(m_amountCtrl->text());
    if (!(amount > 0)) {
        m_amount->setErrorText(ResponsiveContext::localized(this, u"Amount must be greater than 0"_qs,
                                                            u"المبلغ يجب أن يكون أكبر من صفر"_qs));
        co_return;
    }
    // A copy, so that a different chip chosen later cannot change what this save works with.
    const std::optional<Selected> source = m_sources->chosen();
    if (!source || !m_counterpart)
        co_return;
    QPointer<QuickVoucherScreen> self(this);
    // No wait comes before this line, so a second tap finds m_saving set and returns at once
    // instead of writing another voucher.
    setSaving(true);
    QuickVoucher voucher;
    voucher.type = m_kind.type;
    voucher.date = m_dateField->date();
    voucher.amount = amount;
    voucher.source = {source->id, source->name};
    voucher.counterpart = {m_counterpart->id, m_counterpart->name};
    const QString narration = m_narrationCtrl->text();
    // An empty narration is passed on as absent, not as an empty text.
    voucher.narration = narration.isEmpty() ? std::nullopt : std::optional<QString>(narration);
    voucher.contactId = m_contactId;
    voucher.autoApprove = m_autoApprove->isChecked();

    QString savedId;
    // The draft left behind by a failed approval: the user goes on from there, as saving again
    // would draft the voucher a second time.
    QString draftId;
    std::optional<QString> validation;
    QString failure;
    try {
        // Two levels are needed, because a handler's exception is not caught by the other handlers
        // of the same try. The inner one notes the draft's id and throws the original cause again;
        // the outer ones then sort that cause as if it had come directly, into a validation
        // message or a general failure.
        try {
            auto created = createQuickVoucher(m_scope.service<VoucherRepository>(), voucher);
            savedId = co_await created;
        } catch (const QuickVoucherApprovalFailed &approval) {
            draftId = approval.draftId();
            approval.rethrowOriginal();
        }
    } catch (const VoucherValidationException &e) {
        validation = ResponsiveContext::failureText(self, e.message());
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // Clears the loading state for success and failure alike, before either of them navigates.
    setSaving(false);
    Router *router = Router::of(this);
    // The id is set only when creation and any approval asked for went through, so it serves as
    // the sign of success.
    if (!savedId.isEmpty()) {
        VToast::show(this,
                     ResponsiveContext::localized(this, u"Voucher saved successfully"_qs, u"تم حفظ القيد بنجاح"_qs),
                     {VToastKind::ok});
        if (router)
            router->goNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), savedId}});
        co_return;
    }
    // A validation message stands alone, as it already says what is wrong with the voucher; any
    // other failure gets the general sentence in front.
    const QString message =
        validation ? *validation
                   : ResponsiveContext::localized(this, u"Failed to save voucher"_qs, u"فشل حفظ القيد"_qs) + u": "_qs +
                         failure;
    VToast::show(this, message, {VToastKind::danger});
    // Without a draft the user stays on the form with the entries kept and can try again.
    if (!draftId.isEmpty() && router)
        router->goNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), draftId}});
}
