/*
 * Runs one deletion as a coroutine: ask, remove through the repository, then show a toast with the
 * outcome. The outcome is only noted inside the try block and told after it, where one check of
 * the view covers the three messages. The list itself is not touched here.
 */
#include "features/categories/ui/widgets/category_deletion.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "features/categories/data/category_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_toast.h"

#include <QDebug>
#include <QPointer>
#include <QWidget>

// `category` is taken by value, so it outlives the row that asked. `scope` is a reference and must
// stay alive until the task ends.
QCoro::Task<void> CategoryDeletion::confirmAndDelete(QWidget *context, AppScope &scope, Category category)
{
    QPointer<QWidget> view(context);
    auto tr = [&view](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(view, english, arabic);
    };
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> asked = VConfirmDialog::show(
        context, tr(u"Are you sure you want to delete this category?"_qs, u"هل أنت متأكد من حذف هذا التصنيف؟"_qs),
        tr(u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await asked;
    // The view may close while the question is open; that counts as a refusal, and nothing is
    // removed.
    if (!confirmed || !view)
        co_return;
    QString failure;
    bool hasChildren = false;
    try {
        QCoro::Task<void> removed = scope.service<CategoryRepository>().remove(category.id);
        co_await removed;
    } catch (const CategoryHasChildrenException &) {
        hasChildren = true;
    } catch (...) {
        // Any other failure is told too: a silent one would pass for a deletion.
        failure = currentError();
        qWarning().noquote() << u"CategoryListScreen: deleting a category failed: "_qs + failure;
    }
    // Checked again, since the view may have closed during the removal. The removal stands; only
    // the message is dropped.
    if (!view)
        co_return;
    if (hasChildren) {
        VToast::show(view,
                     tr(u"Cannot delete a category that has subcategories. Please delete the subcategories first."_qs,
                        u"لا يمكن حذف تصنيف يحتوي على تصنيفات فرعية. يرجى حذف التصنيفات الفرعية أولاً."_qs),
                     {VToastKind::warn});
    } else if (!failure.isEmpty()) {
        VToast::show(view, tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::failureText(view, failure),
                     {VToastKind::danger});
    } else {
        VToast::show(view, tr(u"Delete"_qs, u"حذف"_qs), {VToastKind::ok});
    }
}
