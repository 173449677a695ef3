/*
 * Wraps the shared confirm dialog as an awaitable question with a caller-chosen label and colour.
 */
#include "features/vouchers/ui/widgets/confirm_action_dialog.h"

#include "core/l10n/app_localizations.h"
#include "shared/widgets/v_confirm_dialog.h"

// The strings are taken by value so that the coroutine owns them while the dialog is open.
QCoro::Task<bool> ConfirmActionDialog::show(QWidget *context, QString title, QString message, QString confirmLabel,
                                            QColor confirmColor)
{
    VConfirmOptions options;
    options.confirmLabel = std::move(confirmLabel);
    const AppLocalizations *messages = AppLocalizations::of();
    // Without loaded translations the button falls back to English.
    options.cancelLabel = messages ? messages->cancel() : QStringLiteral("Cancel");
    options.confirmColor = confirmColor;
    QCoro::Task<bool> asked = VConfirmDialog::show(context, message, title, std::move(options));
    co_return co_await asked;
}
