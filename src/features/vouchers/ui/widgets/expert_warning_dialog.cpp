/*
 * Composes a warning in the user's language, shows it as a confirm dialog and hands the answer
 * back through a coroutine. The kind of account selects the body text and decides whether the
 * statement row is added; title, buttons, icon and colour are the same for both. Callers have to
 * await ask before they go on with the change.
 */
#include "features/vouchers/ui/widgets/expert_warning_dialog.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// The Arabic text for default accounts ends with the accountant's statement itself; for a
// counterpart account that statement comes from statementRow.
QString bodyOf(const QWidget *context, ExpertWarning::Kind kind)
{
    if (kind == ExpertWarning::Kind::defaultAccounts)
        return ResponsiveContext::localized(
            context,
            u"Changing default accounts may cause accounting issues. This is for qualified accountants only."_qs,
            u"تعديل الحسابات الافتراضية قد يسبب مشاكل في القيود المحاسبية. هذا الإجراء مخصص للمحاسبين المختصين فقط.\n\n"
            u"أنا محاسب مختص وأي تعديل هو بناءً عن معرفة كاملة بما أقوم به."_qs);
    return ResponsiveContext::localized(
        context,
        u"Changing this account may cause accounting entry issues. This action is for qualified accountants only."_qs,
        u"تعديل هذا الحساب قد يسبب مشاكل في القيود المحاسبية. هذا الإجراء مخصص للمحاسبين المختصين فقط."_qs);
}

// The accountant's statement beside a tick box shown unticked, which cannot be changed.
QWidget *statementRow(const QWidget *context)
{
    // The row starts without a parent and is passed on through the dialog options; its box and
    // label are children of the row and are deleted with it.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("expertStatement"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("expertStatementBox"));
    // The box takes no part in the answer: ask returns only what the dialog reports.
    box->setEnabled(false);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto *text = new QLabel(ResponsiveContext::localized(
                                context, u"I am a qualified accountant and any change is made with full knowledge"_qs,
                                u"أنا محاسب مختص وأي تعديل هو بناءً عن معرفة كاملة بما أقوم به"_qs),
                            row);
    text->setWordWrap(true);
    text->setFont(AppTextStyle::sans(11.5, 400).font());
    layout->addWidget(text, 1);
    return row;
}
} // namespace

QCoro::Task<bool> ExpertWarning::ask(QWidget *context, Kind kind)
{
    VConfirmOptions options;
    options.confirmLabel = ResponsiveContext::localized(context, u"I'm an expert, proceed"_qs, u"أنا مختص، متابعة"_qs);
    options.cancelLabel = ResponsiveContext::localized(context, u"Cancel"_qs, u"إلغاء"_qs);
    options.confirmColor = orange;
    options.dsIcon = VIcons::alert;
    options.centredMessage = true;
    if (kind == Kind::counterpartAccount)
        options.content = statementRow(context);
    const QString title =
        ResponsiveContext::localized(context, u"Warning - Advanced Account Change"_qs, u"تحذير - تعديل حساب متقدم"_qs);
    QCoro::Task<bool> asked = VConfirmDialog::show(context, bodyOf(context, kind), title, options);
    // The coroutine may wait here for a long time, and the context widget could be gone when it
    // resumes. Only the result is read after this point, so keep any use of context above it.
    const bool confirmed = co_await asked;
    co_return confirmed;
}
