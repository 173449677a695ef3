/*
 * Shows a supplier payment that waits to be sent, with its latest send attempt, and lets the user
 * queue it again or delete it locally. The constructor lays out the payment and starts load(),
 * which fills m_attemptBox when the attempt has been read. retry() and remove() share m_busy, so
 * one runs at a time once its write has begun; success closes the sheet, failure keeps it open
 * with a message. All three hold a QPointer to the sheet and test it after waiting, since it can
 * be destroyed in between.
 */
#include "features/supplier_payments/ui/pending_payment_sheet.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr auto pendingSnackDuration = std::chrono::milliseconds(4000);

// The name goes to the value's label, not to the row, so a lookup by object name finds the text
// shown.
QWidget *detailRow(const QString &label, const QString &value, const QString &name, QWidget *parent)
{
    const AppTheme &theme = AppTheme::of(parent);
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), row);
    caption->setThemedColor(theme.mode.text2, theme.mode.text2);
    // A fixed caption width lines up the values of separate rows, which share no grid.
    caption->setFixedWidth(110);
    line->addWidget(caption);
    auto *text = new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(700), row);
    text->setObjectName(name);
    line->addWidget(text, 1);
    return row;
}

} // namespace

bool PendingPaymentSheet::isOnServer(const SupplierPayment &payment)
{
    // Either sign is enough: a payment with a server id counts as sent even while synced is still
    // false. An empty id counts as none.
    return payment.synced || (payment.serverId && !payment.serverId->isEmpty());
}

PendingPaymentSheet::PendingPaymentSheet(AppScope &scope, SupplierPayment payment, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_payment(std::move(payment))
{
    setObjectName(QStringLiteral("pendingPaymentSheet"));
    // Its texts are Arabic in both interface languages, so they read right to left in both.
    setLayoutDirection(Qt::RightToLeft);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(10);
    auto *title = new VText(u"دفعة مورد — قيد الإرسال"_qs,
                            AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), this);
    title->setObjectName(QStringLiteral("pendingPaymentTitle"));
    column->addWidget(title);
    column->addWidget(detailRow(u"المبلغ"_qs, Formatters::amount(m_payment.amount), u"pendingPaymentAmount"_qs, this));
    column->addWidget(detailRow(u"طريقة الدفع"_qs, m_payment.paymentMethod, u"pendingPaymentMethod"_qs, this));
    if (m_payment.checkNumber && !m_payment.checkNumber->isEmpty())
        column->addWidget(detailRow(u"رقم الشيك"_qs, *m_payment.checkNumber, u"pendingPaymentCheque"_qs, this));
    column->addWidget(
        detailRow(u"التاريخ"_qs, Formatters::date(m_payment.paymentDate), u"pendingPaymentDate"_qs, this));
    if (m_payment.notes && !m_payment.notes->isEmpty())
        column->addWidget(detailRow(u"ملاحظات"_qs, *m_payment.notes, u"pendingPaymentNotes"_qs, this));

    m_loading = new QProgressBar(this);
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumHeight(3);
    column->addWidget(m_loading);
    // Added empty at this point to hold the place above the buttons for the attempt, which arrives
    // later.
    m_attemptBox = new QVBoxLayout;
    m_attemptBox->setSpacing(6);
    column->addLayout(m_attemptBox);

    // One the server holds is shown only: dropping it here would hide what the server keeps.
    if (!isOnServer(m_payment)) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        m_delete = new VButton(u"حذف"_qs, VButtonVariant::outlined, VButtonSize::md, this);
        m_delete->setObjectName(QStringLiteral("pendingPaymentDelete"));
        m_delete->setDsIcon(VIcons::trash);
        m_delete->setColor(AppTheme::of(this).colorScheme.error);
        m_delete->setOnPressed([this] { remove(); });
        buttons->addWidget(m_delete, 1);
        m_retry = new VButton(u"إعادة المحاولة"_qs, VButtonVariant::primary, VButtonSize::md, this);
        m_retry->setObjectName(QStringLiteral("pendingPaymentRetry"));
        m_retry->setDsIcon(VIcons::sync);
        m_retry->setOnPressed([this] { retry(); });
        buttons->addWidget(m_retry, 1);
        column->addLayout(buttons);
    }
    column->addStretch(1);
    // Comes last because a coroutine runs at once up to its first suspension, and load() needs
    // m_loading and m_attemptBox.
    load();
}

QCoro::Task<void> PendingPaymentSheet::load()
{
    QPointer<PendingPaymentSheet> self(this);
    std::optional<SyncQueueData> attempt;
    try {
        auto reading = m_scope.service<SupplierPaymentRepository>().latestSendAttempt(m_payment.id);
        attempt = co_await reading;
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    // Still none after a successful read means that no attempt exists, which showAttempt says in
    // words.
    m_attempt = std::move(attempt);
    m_loaded = true;
    m_loading->hide();
    showAttempt();
}

// Appends to m_attemptBox and removes nothing, so a second call would show the attempt twice.
void PendingPaymentSheet::showAttempt()
{
    const AppTheme &theme = AppTheme::of(this);
    if (!m_attempt) {
        auto *none =
            new VText(u"لا توجد محاولة إرسال بعد."_qs, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), this);
        none->setObjectName(QStringLiteral("pendingPaymentNoAttempt"));
        none->setThemedColor(theme.mode.text2, theme.mode.text2);
        m_attemptBox->addWidget(none);
        return;
    }
    m_attemptBox->addWidget(new VText(u"محاولة الإرسال:"_qs,
                                      AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(700), this));
    m_attemptBox->addWidget(detailRow(u"الحالة"_qs, m_attempt->status, u"pendingPaymentQueueStatus"_qs, this));
    m_attemptBox->addWidget(
        detailRow(u"محاولات"_qs, QString::number(m_attempt->retryCount), u"pendingPaymentRetries"_qs, this));
    if (m_attempt->errorMessage && !m_attempt->errorMessage->isEmpty()) {
        auto *error = new QLabel(*m_attempt->errorMessage, this);
        error->setObjectName(QStringLiteral("pendingPaymentError"));
        // QLabel guesses the format by default and could render markup inside an error message;
        // plain text shows it as it was stored.
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        const QColor tone = theme.colorScheme.error;
        error->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px; }")
                                 .arg(tone.name(), AppColors::withOpacity(tone, 0.1).name(QColor::HexArgb)));
        m_attemptBox->addWidget(error);
    }
}

// The buttons are tested because they are created just for a payment the server does not hold.
void PendingPaymentSheet::setBusy(bool busy)
{
    m_busy = busy;
    if (m_retry)
        m_retry->setEnabled(!busy);
    if (m_delete)
        m_delete->setEnabled(!busy);
}

QCoro::Task<void> PendingPaymentSheet::retry()
{
    // Repeats the constructor's condition, so a call that does not come from the button cannot
    // queue a payment the server already has.
    if (m_busy || isOnServer(m_payment))
        co_return;
    QPointer<PendingPaymentSheet> self(this);
    // Set before the first wait, so a second tap during the write returns at the check above.
    setBusy(true);
    try {
        auto writing = m_scope.service<SupplierPaymentRepository>().retrySending(m_payment.id);
        co_await writing;
    } catch (...) {
        // The buttons come back for another try. currentError() belongs inside the handler, where
        // the exception is still the current one.
        if (self) {
            setBusy(false);
            VSnackBar::show(this, currentError(), VSnackBarKind::error);
        }
        co_return;
    }
    if (!self)
        co_return;
    setBusy(false);
    // Takes away an earlier message, such as the error of a failed try, before the success is
    // shown.
    VSnackBar::clear(this);
    VSnackBar::show(this, u"تمت إعادة الجدولة للإرسال"_qs, VSnackBarKind::normal, pendingSnackDuration);
    VSheet::closeHolding(this);
}

QCoro::Task<void> PendingPaymentSheet::remove()
{
    if (m_busy || isOnServer(m_payment))
        co_return;
    QPointer<PendingPaymentSheet> self(this);
    VConfirmOptions options;
    options.confirmLabel = u"حذف"_qs;
    options.cancelLabel = u"إلغاء"_qs;
    options.destructive = true;
    auto asking = VConfirmDialog::show(this, u"سيُحذف السجل محليّاً ولن يُعاد إرساله للسيرفر. هل أنت متأكد؟"_qs,
                                       u"حذف الدفعة"_qs, options);
    // Declined, or the sheet went while the question was open. Nothing has been written and m_busy
    // is not set yet, so there is nothing to undo.
    if (!co_await asking || !self)
        co_return;
    setBusy(true);
    // Both handlers leave their text here, so the check of self and the clean-up after the write
    // stand once for success and failure.
    std::optional<QString> failure;
    try {
        auto deleting = m_scope.service<SupplierPaymentRepository>().deleteUnsent(m_payment.id);
        co_await deleting;
    } catch (const SupplierPaymentException &e) {
        // The repository's own exception carries a message for the user; other exceptions are put
        // into words by currentError().
        failure = e.message();
    } catch (...) {
        failure = currentError();
    }
    if (!self)
        co_return;
    setBusy(false);
    VSnackBar::clear(this);
    if (failure) {
        VSnackBar::show(this, *failure, VSnackBarKind::error);
        // The sheet stays open with its buttons enabled, so the user can try again.
        co_return;
    }
    VSnackBar::show(this, u"تم حذف الدفعة محلّيّاً"_qs, VSnackBarKind::normal, pendingSnackDuration);
    VSheet::closeHolding(this);
}

// Completes when the sheet has closed, whatever was done in it. With no context it completes at
// once and opens nothing.
QCoro::Task<void> showPendingPaymentSheet(AppScope &scope, QWidget *context, SupplierPayment payment)
{
    if (!context)
        co_return;
    auto *sheet = new PendingPaymentSheet(scope, std::move(payment), context->window());
    VSheet::open(context, sheet, 0.7);
    // The value is a filler for the helper's result type; what counts is the moment of closing.
    auto closed = untilSheetClosed<PendingPaymentSheet, bool>(sheet, [](const PendingPaymentSheet &) { return true; });
    co_await closed;
}
