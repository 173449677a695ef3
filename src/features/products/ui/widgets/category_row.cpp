/*
 * Shows a product's category name in a DetailRow, which starts with a dash while a coroutine looks
 * the category up by id. The name replaces the dash only if the lookup finds a category and the
 * row still exists.
 */
#include "features/products/ui/widgets/category_row.h"

#include "core/app_scope.h"
#include "features/categories/data/category_repository.h"
#include "shared/extensions/context_helpers.h"

#include <QPointer>

CategoryRow::CategoryRow(AppScope &scope, const QString &categoryId, QWidget *parent)
    : DetailRow(ResponsiveContext::localized(parent, u"Category"_qs, u"التصنيف"_qs), u"—"_qs, parent)
{
    setObjectName(QStringLiteral("categoryRow"));
    lookUp(scope, categoryId);
}

// The id is taken by value because the constructor's reference may end before the lookup does. The
// scope is used only before the wait.
QCoro::Task<void> CategoryRow::lookUp(AppScope &scope, QString id)
{
    QPointer<CategoryRow> self(this);
    std::optional<Category> category;
    try {
        auto read = scope.service<CategoryRepository>().getById(id);
        category = co_await read;
    } catch (const std::exception &) {
        // A failed lookup leaves the dash, as a missing category does.
    }
    if (self && category)
        setValue(category->name);
}
