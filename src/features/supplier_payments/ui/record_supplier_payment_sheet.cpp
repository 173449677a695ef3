/*
 * Builds the supplier payment form, checks what was typed, has SupplierPaymentRepository record it
 * and hands the new id back to whoever opened the sheet. The constructor lays out the widgets from
 * the invoice id and limit it was given, then starts reading the supplier's name. Taps lead to
 * setMethod and pickAccount, which keep the choices in members that submit later reads together
 * with the text controllers. submit stores the id in m_recorded before it closes the sheet,
 * because showRecordSupplierPaymentSheet reads it from there on closing. The sheet's own
 * coroutines hold a QPointer to it, since it can be destroyed while they wait.
 */
#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "core/utils/number_text.h"
#include "features/contacts/data/contact_repository.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "features/supplier_payments/ui/payment_account_picker.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_segmented_control.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr VSheet::DragRange recordPaymentHeights{0.5, 0.85, 0.95};
// Paid beyond what is left on the invoice by more than a cent is refused.
constexpr double overpayTolerance = 0.01;
const QColor recordedGreen(0xFF22C55E);

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// A suggestion replaces the limit even when it is not above 0: a suggestion of 0 with a limit of
// 150 leaves the field empty and does not fall back to 150.
QString RecordSupplierPaymentSheet::startingAmount(std::optional<double> maxAmount,
                                                   std::optional<double> suggestedAmount)
{
    const std::optional<double> start = suggestedAmount ? suggestedAmount : maxAmount;
    return start && *start > 0 ? NumberText::write(*start) : QString();
}

// supplierId and purchaseInvoiceId are moved from in the initializer list, so the body must use
// m_supplierId and m_invoiceId.
RecordSupplierPaymentSheet::RecordSupplierPaymentSheet(AppScope &scope, QString supplierId,
                                                       std::optional<QString> purchaseInvoiceId,
                                                       std::optional<double> maxAmount,
                                                       std::optional<double> suggestedAmount, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_supplierId(std::move(supplierId)), m_invoiceId(std::move(purchaseInvoiceId)),
      m_maxAmount(maxAmount), m_amountText(new VTextController(startingAmount(maxAmount, suggestedAmount), this)),
      m_chequeText(new VTextController(this)), m_notesText(new VTextController(this))
{
    setObjectName(QStringLiteral("recordSupplierPaymentSheet"));
    const AppTheme &theme = AppTheme::of(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *body = new QWidget(scroll);
    scroll->setWidget(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(12);

    auto *title = new VText(u"تسديد دفعة للمورد"_qs,
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), body);
    title->setObjectName(QStringLiteral("supplierPaymentTitle"));
    column->addWidget(title);

    // The banner depends on the invoice id alone and the remaining card below on the limit alone,
    // so a caller that passes one without the other gets just the matching part.
    if (!m_invoiceId) {
        auto *banner = new QLabel(u"دفعة مقدّمة (بدون فاتورة). ستُخصم تلقائياً من أول فاتورة قادمة لهذا المورد."_qs, body);
        banner->setObjectName(QStringLiteral("supplierPaymentPrepayment"));
        banner->setTextFormat(Qt::PlainText);
        banner->setWordWrap(true);
        banner->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 10px 12px; }")
                .arg(AppColors::warnDeep.name(),
                     AppColors::withOpacity(AppColors::warnBright, 0.18).name(QColor::HexArgb)));
        column->addWidget(banner);
    }

    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *icon = new QLabel(row);
        icon->setPixmap(VIcon::toIcon(VIcons::user, theme.mode.text2).pixmap(18, 18));
        line->addWidget(icon);
        // The dots stay until showSupplierName has read the name, and for good if it cannot.
        m_supplierName =
            new VText(u"..."_qs, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600), row);
        m_supplierName->setObjectName(QStringLiteral("supplierPaymentSupplier"));
        line->addWidget(m_supplierName, 1);
        column->addWidget(new VCard(row, body));
    }

    if (m_maxAmount) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(fieldLabel(u"المتبقي على الفاتورة:"_qs, row));
        auto *remaining = new VText(Formatters::amount(*m_maxAmount),
                                    AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), row);
        remaining->setObjectName(QStringLiteral("supplierPaymentRemaining"));
        remaining->setThemedColor(theme.colorScheme.primary, theme.colorScheme.primary);
        line->addWidget(remaining);
        line->addStretch(1);
        column->addWidget(new VCard(row, body));
    }

    m_amount = new VTextField(u"المبلغ"_qs, m_amountText, body);
    m_amount->setObjectName(QStringLiteral("supplierPaymentAmount"));
    m_amount->setKeyboardType(VKeyboardType::decimal);
    // Empty text has its own message; unreadable, zero and negative amounts share the second one.
    // The negated comparison also refuses NaN, which a test for "<= 0" would let through. The
    // limit is not checked here but in submit.
    m_amount->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return u"أدخل المبلغ"_qs;
        const std::optional<double> amount = NumberText::read(text.trimmed());
        if (!amount || !(*amount > 0))
            return u"المبلغ يجب أن يكون أكبر من صفر"_qs;
        return std::nullopt;
    });
    column->addWidget(m_amount);

    column->addWidget(fieldLabel(u"حساب الدفع (صندوق / بنك)"_qs, body));
    {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        auto *icon = new QLabel(row);
        icon->setPixmap(VIcon::toIcon(VIcons::bank, theme.mode.text2).pixmap(18, 18));
        line->addWidget(icon);
        m_accountText = new VText(u"اختر الحساب"_qs, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), row);
        m_accountText->setObjectName(QStringLiteral("supplierPaymentAccountText"));
        // The fainter colour marks the text as a prompt; setAccount switches to the normal text
        // colour once an account is chosen.
        m_accountText->setThemedColor(theme.mode.text2, theme.mode.text2);
        line->addWidget(m_accountText, 1);
        auto *chevron = new QLabel(row);
        chevron->setPixmap(VIcon::toIcon(VIcons::chevDown, theme.mode.text2).pixmap(18, 18));
        line->addWidget(chevron);
        auto *card = new VCard(row, body);
        card->setObjectName(QStringLiteral("supplierPaymentAccount"));
        card->setPadding(QMargins(14, 12, 14, 12));
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // being awaited. The submit button below relies on the same.
        card->setOnTap([this] { pickAccount(); });
        column->addWidget(card);
    }

    column->addWidget(fieldLabel(u"طريقة الدفع"_qs, body));
    // The first string of each pair is the value that setMethod keeps and submit passes to the
    // repository; "check" is also compared by name in both, so it has to change in all these
    // places together.
    m_method = new VSegmentedControl(
        {{u"cash"_qs, u"نقدي"_qs}, {u"bank"_qs, u"تحويل بنكي"_qs}, {u"check"_qs, u"شيك"_qs}},
        [this](const QString &method) { setMethod(method); }, body);
    m_method->setObjectName(QStringLiteral("supplierPaymentMethod"));
    column->addWidget(m_method);

    m_cheque = new VTextField(u"رقم الشيك"_qs, m_chequeText, body);
    m_cheque->setObjectName(QStringLiteral("supplierPaymentCheque"));
    m_cheque->setValidator([](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(u"أدخل رقم الشيك"_qs) : std::nullopt;
    });
    // Hidden at first because m_methodValue starts as "cash"; from then on setMethod decides.
    m_cheque->setVisible(false);
    column->addWidget(m_cheque);

    m_notes = new VTextField(u"ملاحظات (اختياري)"_qs, m_notesText, body);
    m_notes->setObjectName(QStringLiteral("supplierPaymentNotes"));
    m_notes->setMaxLines(2);
    column->addWidget(m_notes);

    m_submit = new VButton(u"تأكيد الدفع"_qs, VButtonVariant::primary, VButtonSize::lg, body);
    m_submit->setObjectName(QStringLiteral("supplierPaymentSubmit"));
    m_submit->setDsIcon(VIcons::check);
    m_submit->setFullWidth(true);
    m_submit->setOnPressed([this] { submit(); });
    column->addWidget(m_submit);
    column->addStretch(1);

    // Comes after the layout because the coroutine writes to m_supplierName, which must exist by
    // then.
    showSupplierName();
}

// A failed read and a contact that is not found end alike: the error is swallowed and the
// placeholder stays. The payment can still be entered, since recording uses only the supplier's
// id.
QCoro::Task<void> RecordSupplierPaymentSheet::showSupplierName()
{
    QPointer<RecordSupplierPaymentSheet> self(this);
    std::optional<Contact> contact;
    try {
        auto reading = m_scope.service<ContactRepository>().getById(m_supplierId);
        contact = co_await reading;
    } catch (...) {
    }
    if (self && contact)
        m_supplierName->setText(contact->name);
}

// An empty method falls back to "cash", and the result is written back to the control so that it
// shows what will be recorded. A cheque number already typed is kept when the field is hidden;
// submit leaves it out for other methods.
void RecordSupplierPaymentSheet::setMethod(const QString &method)
{
    m_methodValue = method.isEmpty() ? u"cash"_qs : method;
    m_method->setValue(m_methodValue);
    m_cheque->setVisible(m_methodValue == u"check");
}

// Only the id reaches the repository; the name is just for display. Until this has been called,
// submit refuses to record.
void RecordSupplierPaymentSheet::setAccount(const QString &id, const QString &name)
{
    const AppTheme &theme = AppTheme::of(this);
    m_accountId = id;
    m_accountText->setText(name);
    m_accountText->setThemedColor(theme.mode.text, theme.mode.text);
}

// A picker closed without a choice leaves the account chosen before in place.
QCoro::Task<void> RecordSupplierPaymentSheet::pickAccount()
{
    QPointer<RecordSupplierPaymentSheet> self(this);
    auto picking = PaymentAccountPicker::pick(this, m_scope);
    const std::optional<Account> account = co_await picking;
    if (self && account)
        setAccount(account->id, account->name);
}

void RecordSupplierPaymentSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setLoading(busy);
    m_submit->setLabel(busy ? u"جاري الحفظ..."_qs : u"تأكيد الدفع"_qs);
    m_submit->setEnabled(!busy);
}

QCoro::Task<void> RecordSupplierPaymentSheet::submit()
{
    // Stops a second call while the first still waits for the repository, which would record the
    // payment twice. The disabled button covers taps only, and submit can also be called directly.
    if (m_busy)
        co_return;
    const bool check = m_methodValue == u"check";
    // Every check runs, so each field shows its own message.
    const bool amountOk = m_amount->validate();
    // The cheque field is checked only for a cheque; otherwise a cash payment would be held back
    // by an empty field that is not on screen.
    const bool chequeOk = !check || m_cheque->validate();
    if (!amountOk || !chequeOk)
        co_return;
    if (!m_accountId) {
        VSnackBar::clear(this);
        VSnackBar::show(this, u"اختر حساب الدفع"_qs, VSnackBarKind::error);
        co_return;
    }
    // The validator has already read this text as a number above 0, so the fallback of 0 is only
    // there to unwrap the optional.
    const double amount = NumberText::read(m_amountText->text().trimmed()).value_or(0);
    // With 150 left, 150.005 passes and 150.02 is refused. A payment without a limit, such as a
    // prepayment opened without one, has no upper bound here.
    if (m_maxAmount && amount > *m_maxAmount + overpayTolerance) {
        VSnackBar::clear(this);
        VSnackBar::show(this, u"المبلغ أكبر من المتبقي ("_qs + Formatters::amount(*m_maxAmount) + u')',
                        VSnackBarKind::error);
        co_return;
    }
    QPointer<RecordSupplierPaymentSheet> self(this);
    setBusy(true);
    const QString notes = m_notesText->text().trimmed();
    std::optional<QString> failure;
    std::optional<QString> recorded;
    try {
        // The payment is dated at the moment of submitting. Without an invoice id it goes in as a
        // prepayment, blank notes are passed as none, and the cheque number goes along only when
        // the method is a cheque.
        auto recording = m_scope.service<SupplierPaymentRepository>().recordPayment(
            m_supplierId, *m_accountId, amount, DateTime::now(), m_methodValue, m_invoiceId,
            notes.isEmpty() ? std::nullopt : std::optional<QString>(notes),
            check ? std::optional<QString>(m_chequeText->text().trimmed()) : std::nullopt);
        recorded = co_await recording;
    } catch (const SupplierPaymentException &e) {
        failure = e.message();
    } catch (...) {
        failure = ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + currentError();
    }
    // If the sheet was destroyed during the wait, the result is not shown or passed on, although
    // the payment may have been recorded.
    if (!self)
        co_return;
    // The form is unlocked before the outcome is looked at, so after a failure the user can
    // correct the fields, which keep their text, and try again.
    setBusy(false);
    VSnackBar::clear(this);
    if (failure) {
        VSnackBar::show(this, *failure, VSnackBarKind::error);
        co_return;
    }
    // Must be set before the sheet closes: the callback in showRecordSupplierPaymentSheet reads it
    // at that point, and an empty value there means that nothing was recorded.
    m_recorded = recorded;
    if (VSnackBar *bar = VSnackBar::show(this, u"تم تسجيل الدفعة"_qs))
        bar->setFill(recordedGreen);
    VSheet::closeHolding(this);
}

// Without a context widget there is no window to open in, so it completes at once with none, the
// same answer as a sheet closed without a payment.
QCoro::Task<std::optional<QString>> showRecordSupplierPaymentSheet(AppScope &scope, QWidget *context,
                                                                   QString supplierId,
                                                                   std::optional<QString> purchaseInvoiceId,
                                                                   std::optional<double> maxAmount,
                                                                   std::optional<double> suggestedAmount)
{
    if (!context)
        co_return std::nullopt;
    auto *sheet = new RecordSupplierPaymentSheet(scope, std::move(supplierId), std::move(purchaseInvoiceId), maxAmount,
                                                 suggestedAmount, context->window());
    VSheet::openDraggable(context, sheet, recordPaymentHeights);
    // The callback takes the id from the sheet itself, so the caller never has to touch the sheet
    // after it has closed.
    auto closed = untilSheetClosed<RecordSupplierPaymentSheet, std::optional<QString>>(
        sheet, [](const RecordSupplierPaymentSheet &open) { return open.recorded(); });
    co_return co_await closed;
}
