/*
 * Builds a modal form from a list of field descriptions and runs its save as a coroutine. Specs,
 * controllers and fields sit in parallel vectors, so one index reaches a field's reader, its typed
 * text and its widget. The Save button and a submitted field both enter save(), which validates,
 * sends, and then closes the dialog or unlocks it for another try. m_saving keeps out a second
 * send, and m_closed marks a dialog that has begun to leave.
 */
#include "features/reports/ui/widgets/goods_line_edit_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_dialog_card.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

GoodsLineEditDialog *GoodsLineEditDialog::open(QWidget *context, const QString &title, std::vector<Field> fields,
                                               Save save, std::function<void()> saved)
{
    if (!context)
        return nullptr;
    // The overlay is laid over the whole window, while the context itself is kept for showing the
    // error message.
    auto *dialog = new GoodsLineEditDialog(context->window(), context, title, std::move(fields), std::move(save),
                                           std::move(saved));
    dialog->present(dialog->m_fields.empty() ? nullptr : dialog->m_fields.front()->input());
    return dialog;
}

GoodsLineEditDialog::GoodsLineEditDialog(QWidget *window, QWidget *context, const QString &title,
                                         std::vector<Field> fields, Save saveAction, std::function<void()> saved)
    : VModalOverlay(window, maxWidth), m_context(context), m_specs(std::move(fields)), m_saveAction(std::move(saveAction)),
      m_saved(std::move(saved))
{
    setObjectName(u"goodsLineEditDialog"_qs);
    auto *card = new VDialogCard(this);
    setPanel(card);
    const AppTheme &theme = AppTheme::of(context);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *heading = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleLarge, theme.mode.text).withWeight(700), card);
    heading->setObjectName(u"goodsLineEditTitle"_qs);
    column->addWidget(heading);
    for (const Field &entry : m_specs) {
        auto *controller = new VTextController(entry.text, this);
        auto *field = new VTextField(entry.label, controller, card);
        field->setObjectName(entry.name);
        field->setKeyboardType(VKeyboardType::decimal);
        // The reader and the refusal are copied into the validator, so it holds no reference to
        // the loop's entry.
        field->setValidator([read = entry.read, refusal = entry.refusal](const QString &text) -> std::optional<QString> {
            if (read(text))
                return std::nullopt;
            return refusal;
        });
        // Submitting a field does not go through the button, so the button's loading state cannot
        // hold it back; the m_saving check in save() does.
        connect(field, &VTextField::submitted, this, [this] { (void)this->save(); });
        m_controllers.push_back(controller);
        m_fields.push_back(field);
        column->addWidget(field);
    }
    const AppLocalizations &l10n = ResponsiveContext::l10n();
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new VButton(l10n.cancel(), VButtonVariant::ghost, VButtonSize::md, card);
    m_cancel->setObjectName(u"goodsLineEditCancel"_qs);
    m_cancel->setOnPressed([this] { dismiss(); });
    m_save = new VButton(l10n.save(), VButtonVariant::primary, VButtonSize::md, card);
    m_save->setObjectName(u"goodsLineEditSave"_qs);
    m_save->setOnPressed([this] { (void)this->save(); });
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
}

GoodsLineEditDialog::~GoodsLineEditDialog() = default;

void GoodsLineEditDialog::dismiss()
{
    // Lets leave() run only once. Closing does not stop a send under way; save() sees m_closed
    // when it resumes and leaves the dialog alone.
    if (m_closed)
        return;
    m_closed = true;
    leave();
}

QCoro::Task<void> GoodsLineEditDialog::save()
{
    if (m_saving || m_closed)
        co_return;
    // Every field is checked, so each refused one shows its message.
    bool valid = true;
    // validate() comes first in the expression: with `valid &&` in front, one refused field would
    // keep the later ones from being checked.
    for (VTextField *field : m_fields)
        valid = field->validate() && valid;
    if (!valid)
        co_return;
    std::vector<double> values;
    // The dereference relies on the validator having just accepted this text through the same
    // reader.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        values.push_back(*m_specs[i].read(m_controllers[i]->text()));
    m_saving = true;
    m_save->setLoading(true);
    // The dialog may be destroyed while the send is awaited. The callbacks are therefore copied
    // into the coroutine, and after the await members are reached only through `self`.
    QPointer<GoodsLineEditDialog> self(this);
    const Save action = m_saveAction;
    const std::function<void()> saved = m_saved;
    QString failure;
    try {
        auto sending = action(std::move(values));
        co_await sending;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self ? self.data() : nullptr);
    }
    // A null string stands for success. A failure that arrives after the dialog was closed or
    // destroyed is dropped without a message.
    if (!failure.isNull()) {
        if (!self || self->m_closed)
            co_return;
        self->m_saving = false;
        self->m_save->setLoading(false);
        if (self->m_context)
            VSnackBar::show(self->m_context, ResponsiveContext::localized(self->m_context, u"Error"_qs, u"خطأ"_qs) +
                                                 u": "_qs + failure);
        co_return;
    }
    if (self && !self->m_closed) {
        self->m_saving = false;
        self->dismiss();
    }
    // Runs even if the dialog was cancelled or destroyed during the send, because the edit has
    // gone through; the callback must not count on the dialog.
    if (saved)
        saved();
}
