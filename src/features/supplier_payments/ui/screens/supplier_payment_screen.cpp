/*
 * Builds the form for one supplier payment and carries it from entry to a stored record. The
 * constructor lays the fields out from top to bottom and ties the supplier, amount and account to
 * refreshSave(), which alone enables the Save button. Choosing a supplier also starts
 * readBalance(), which fills the card under the supplier field, and a counter of reads keeps a
 * late answer from showing under another choice. save() hands the fields to the repository,
 * reports the outcome in a toast and leaves through the router. The waiting methods hold a
 * QPointer to the screen and check it after each wait, because the screen can be destroyed
 * meanwhile.
 */
#include "features/supplier_payments/ui/screens/supplier_payment_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/supplier_balances.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/accounts/data/account_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "features/vouchers/ui/screens/quick_voucher_screen.h"
#include "features/vouchers/ui/widgets/amount_input_field.h"
#include "features/vouchers/ui/widgets/contact_picker_sheet.h"
#include "features/vouchers/ui/widgets/voucher_form_parts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Starts the object names set in this screen, so that kPrefix + "Save" gives
// "supplierPaymentSave".
const QString kPrefix = QStringLiteral("supplierPayment");

// The language follows the reading direction of the widget: right to left gives Arabic, anything
// else English.
const AppLocalizations &wordsFor(const QWidget *widget)
{
    return AppLocalizations::lookup(ResponsiveContext::isRtl(widget) ? QStringLiteral("ar") : QStringLiteral("en"));
}
} // namespace

// Both text controllers are made before the body runs because the amount and narration fields
// built there are handed them. The screen is their parent and deletes them.
SupplierPaymentScreen::SupplierPaymentScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_amountText(new VTextController(this)),
      m_narrationText(new VTextController(this))
{
    setObjectName(QStringLiteral("supplierPaymentScreen"));
    const AppLocalizations &words = wordsFor(this);
    const QuickVoucherKind &payment = QuickVoucherKind::payment();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, words.supplierPayment(), kPrefix + u"Back"_qs, kPrefix + u"Title"_qs);
    // The task returned by save() is dropped on purpose of the button: a QCoro task starts at once
    // and runs on by itself, so nothing has to wait for it here.
    m_save = buildSaveButton(this, kPrefix + u"Save"_qs, [this] { save(); });
    bar.row->addWidget(m_save);
    column->addLayout(bar.row);

    const VFormColumn formColumn =
        buildFormColumn(this, kPrefix + u"Scroll"_qs, kPrefix + u"Form"_qs, maxFormWidth, 10);
    QWidget *form = formColumn.form;
    QVBoxLayout *fields = formColumn.fields;
    const QColor primary = AppTheme::of(this).colorScheme.primary;

    fields->addWidget(buildVoucherTypeHeader(form, kPrefix, payment.colour, VIcon::toIcon(VIcons::cash, payment.colour),
                                             words.supplierPayment(), words.supplierPaymentDesc(), payment.type));
    fields->addWidget(buildVoucherSectionLabel(form, kPrefix, u"Supplier"_qs,
                                               ResponsiveContext::localized(this, u"Supplier"_qs, u"مورد"_qs),
                                               VIcon::toIcon(VIcons::user, primary)));
    m_supplierField = new VoucherPickField(words.selectSupplier(), kPrefix, form);
    connect(m_supplierField, &VoucherPickField::tapped, this, [this] { pickSupplier(); });
    connect(m_supplierField, &VoucherPickField::cleared, this, &SupplierPaymentScreen::clearSupplier);
    fields->addWidget(m_supplierField);
    fields->addWidget(buildBalanceCard(form));

    m_amount = new AmountInputField(m_amountText, false, form);
    m_amount->setObjectName(kPrefix + u"Amount"_qs);
    // Every change of the amount, typed or set, moves the Save button with it.
    connect(m_amountText, &VTextController::textChanged, this, &SupplierPaymentScreen::refreshSave);
    fields->addWidget(m_amount);

    fields->addWidget(
        buildVoucherSectionLabel(form, kPrefix, u"Payment Account"_qs,
                                 ResponsiveContext::localized(this, u"Payment Account"_qs, u"حساب الدفع"_qs),
                                 VIcon::toIcon(VIcons::cash, primary)));
    m_accounts = new VoucherSourceChips(payment.sources, kPrefix, form);
    // canSave() reads the chosen account afresh, so the button is checked again both when the
    // choice changes and when the accounts have arrived.
    connect(m_accounts, &VoucherSourceChips::chosenChanged, this, &SupplierPaymentScreen::refreshSave);
    connect(m_accounts, &VoucherSourceChips::loaded, this, &SupplierPaymentScreen::refreshSave);
    fields->addWidget(m_accounts);

    fields->addWidget(buildVoucherSectionLabel(
        form, kPrefix, u"Voucher Date"_qs, ResponsiveContext::localized(this, u"Voucher Date"_qs, u"تاريخ القيد"_qs),
        VIcon::toIcon(VIcons::calendar, primary)));
    // The date starts at the present moment, which is why canSave() does not test it.
    m_dateField = new VoucherDateField(DateTime::now(), kPrefix, form);
    fields->addWidget(m_dateField);

    fields->addWidget(buildVoucherSectionLabel(form, kPrefix, u"Narration"_qs,
                                               ResponsiveContext::localized(this, u"Narration"_qs, u"البيان"_qs),
                                               VIcon::toIcon(VIcons::edit, primary)));
    m_narration = new VTextField(QString(), m_narrationText, form);
    m_narration->setObjectName(kPrefix + u"Narration"_qs);
    m_narration->setHint(ResponsiveContext::localized(this, u"Description"_qs, u"الوصف"_qs));
    m_narration->setMaxLines(3);
    fields->addWidget(m_narration);
    fields->addStretch(1);
    column->addWidget(formColumn.scroll, 1);

    // A payment the server booked for the chosen supplier changes what is owed.
    connect(&scope.supplierBalances(), &SupplierBalances::invalidated, this, [this](const QString &contactId) {
        // An optional without a value never equals a string, so with no supplier chosen the signal
        // starts no read.
        if (m_supplierId == contactId)
            readBalance();
    });

    // Has to follow the building of the fields, since canSave() reads the account chips. With no
    // supplier yet, the button starts disabled.
    refreshSave();
    // Queued, so the accounts load from the event loop after the constructor has returned. With
    // the screen as context, the call is dropped if the screen is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { m_accounts->load(m_scope.service<AccountRepository>()); }, Qt::QueuedConnection);
}

SupplierPaymentScreen::~SupplierPaymentScreen() = default;

// Puts two faces into one card, a loading row and a value row, and readBalance() shows one while
// hiding the other. The card itself stays hidden until a supplier is set.
QWidget *SupplierPaymentScreen::buildBalanceCard(QWidget *parent)
{
    const AppLocalizations &words = wordsFor(this);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_balanceLoading = new QWidget(content);
    auto *loadingRow = new QHBoxLayout(m_balanceLoading);
    loadingRow->setContentsMargins(0, 0, 0, 0);
    loadingRow->setSpacing(10);
    auto *spinner = new QProgressBar(m_balanceLoading);
    // A range from 0 to 0 turns a QProgressBar into a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 3);
    loadingRow->addWidget(spinner, 0, Qt::AlignVCenter);
    loadingRow->addWidget(
        new VText(words.loading(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), content), 1);
    stack->addWidget(m_balanceLoading);

    m_balanceValue = new QWidget(content);
    auto *row = new QHBoxLayout(m_balanceValue);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new VText(words.outstandingBalance(),
                               AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), m_balanceValue));
    m_balanceAmount = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), m_balanceValue);
    m_balanceAmount->setObjectName(kPrefix + u"BalanceAmount"_qs);
    texts->addWidget(m_balanceAmount);
    row->addLayout(texts, 1);
    // The empty label and the danger look are only starting values; readBalance() sets both before
    // it shows this row.
    m_balanceStatus = new VStatusBadge(QString(), VBadgeStatus::pending, VBadgeVariant::danger, m_balanceValue);
    m_balanceStatus->setObjectName(kPrefix + u"BalanceStatus"_qs);
    row->addWidget(m_balanceStatus, 0, Qt::AlignVCenter);
    stack->addWidget(m_balanceValue);

    auto *card = new VCard(content, parent);
    card->setObjectName(kPrefix + u"Balance"_qs);
    card->setPadding(QMargins(14, 12, 14, 12));
    card->hide();
    m_balanceCard = card;
    return card;
}

const std::optional<VoucherAccountChoice> &SupplierPaymentScreen::paymentAccount() const
{
    return m_accounts->chosen();
}

DateTime SupplierPaymentScreen::voucherDate() const
{
    return m_dateField->date();
}

// Judges only whether the form is complete. A save under way is not considered, so refreshSave()
// and save() test m_saving beside it.
bool SupplierPaymentScreen::canSave() const
{
    return m_supplierId && m_accounts->chosen() && QuickVoucherScreen::amountFrom(m_amountText->text()) > 0;
}

void SupplierPaymentScreen::refreshSave()
{
    m_save->setEnabled(canSave() && !m_saving);
}

void SupplierPaymentScreen::setSaving(bool saving)
{
    // Set before refreshSave(), which reads it to decide whether the button is enabled.
    m_saving = saving;
    m_save->setLoading(saving);
    refreshSave();
}

// The id must be stored before readBalance() runs, as that method takes it from the member.
// Setting the same supplier again is not skipped and reads the balance anew.
void SupplierPaymentScreen::setSupplier(const QString &id, const QString &name)
{
    m_supplierId = id;
    m_supplierName = name;
    m_supplierField->setValue(name);
    refreshSave();
    readBalance();
}

void SupplierPaymentScreen::clearSupplier()
{
    m_supplierId.reset();
    m_supplierName.reset();
    // Outdates a read still in flight, so that its answer is dropped when it arrives.
    ++m_balanceReads;
    m_supplierField->setValue(std::nullopt);
    m_balanceCard->hide();
    refreshSave();
}

QCoro::Task<void> SupplierPaymentScreen::readBalance()
{
    if (!m_supplierId)
        co_return;
    QPointer<SupplierPaymentScreen> self(this);
    // Each read keeps its own number. If read 3 is waiting when another supplier starts read 4,
    // the first answer finds 3 against 4 and is dropped, even if it arrives last.
    const int read = ++m_balanceReads;
    // A copy, because m_supplierId can be changed or reset while this read waits.
    const QString supplierId = *m_supplierId;
    m_balanceCard->show();
    m_balanceLoading->show();
    m_balanceValue->hide();
    std::optional<double> balance;
    try {
        // A failed read is swallowed and leaves the balance empty, so it ends like an unknown
        // balance: the card is hidden and no message appears.
        auto reading = m_scope.service<SupplierPaymentRepository>().getSupplierBalance(supplierId);
        balance = co_await reading;
    } catch (...) {
    }
    // Another supplier chosen meanwhile, or the choice cleared: this answer is not shown.
    if (!self || read != m_balanceReads)
        co_return;
    if (!balance) {
        m_balanceCard->hide();
        co_return;
    }
    const AppLocalizations &words = wordsFor(this);
    // Only a balance above 0 counts as owed. A balance of 150 shows 150 with the owes label in the
    // danger colour; 0 or -20 shows 0 or 20 with the paid label in the accent colour, since the
    // sign is removed below.
    const bool owes = *balance > 0;
    const QColor colour = owes ? AppColors::danger : AppColors::accent;
    m_balanceAmount->setText(Formatters::amount(std::abs(*balance)));
    m_balanceAmount->setTextStyle(AppTextStyle::fromMetrics(AppTypeScale::titleLarge, colour));
    m_balanceStatus->setLabel(owes ? words.owes() : words.paid());
    m_balanceStatus->setVariant(owes ? VBadgeVariant::danger : VBadgeVariant::ok);
    // The member is a plain QWidget pointer, and the cast holds because buildBalanceCard() stores
    // a VCard in it.
    static_cast<VCard *>(m_balanceCard)->setBorderColor(AppColors::withOpacity(colour, 0.45));
    // The rows are swapped last, after the amount and badge are filled, so the figures of an
    // earlier supplier are not shown for this one.
    m_balanceLoading->hide();
    m_balanceValue->show();
}

QCoro::Task<void> SupplierPaymentScreen::pickSupplier()
{
    // Keeps a second tap from opening another picker while one is still waiting for its answer.
    if (m_picking)
        co_return;
    QPointer<SupplierPaymentScreen> self(this);
    m_picking = true;
    auto picked = ContactPickerSheet::pick(this, m_scope.service<ContactRepository>(), ContactPickerKind::suppliers);
    const std::optional<Contact> contact = co_await picked;
    if (!self)
        co_return;
    m_picking = false;
    // An empty answer leaves the earlier supplier and its balance as they were.
    if (contact)
        setSupplier(contact->id, contact->name);
}

QCoro::Task<void> SupplierPaymentScreen::save()
{
    // Tested here as well as on the button, because save() is public and can be called directly.
    // canSave() also guarantees that the supplier and account dereferenced below hold values.
    if (m_saving || !canSave())
        co_return;
    QPointer<SupplierPaymentScreen> self(this);
    const double amount = QuickVoucherScreen::amountFrom(m_amountText->text());
    const QString narration = m_narrationText->text();
    setSaving(true);
    bool saved = false;
    QString failure;
    try {
        // An empty narration is passed as no value rather than as an empty string. The arguments
        // are read before the first wait, while the screen surely exists.
        auto created = m_scope.service<SupplierPaymentRepository>().createPayment(
            m_dateField->date(), narration.isEmpty() ? std::nullopt : std::optional<QString>(narration),
            m_accounts->chosen()->id, *m_supplierId, amount);
        co_await created;
        saved = true;
    } catch (const SupplierPaymentException &e) {
        // Goes through the guarded pointer, since the exception can arrive after the screen is
        // gone.
        failure = ResponsiveContext::failureText(self, e.message());
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // Ends the loading state after success and failure alike. After a failure the fields keep
    // their contents, so the user can correct them and save again.
    setSaving(false);
    if (saved) {
        VToast::show(this,
                     ResponsiveContext::localized(this, u"Supplier payment saved successfully"_qs,
                                                  u"تم حفظ دفعة المورد بنجاح"_qs),
                     {VToastKind::ok});
        // Without a router around the screen, the toast is still shown and the screen stays where
        // it is.
        if (Router *router = Router::of(this))
            router->back();
        co_return;
    }
    VToast::show(this,
                 ResponsiveContext::localized(this, u"Failed to save voucher"_qs, u"فشل حفظ القيد"_qs) + u": "_qs +
                     failure,
                 {VToastKind::danger});
}
