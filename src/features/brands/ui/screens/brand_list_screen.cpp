/*
 * Fills a searchable list page with brands and connects its buttons to adding, editing and
 * deleting. watch() keeps the latest rows in m_brands and announces their number, and buildRow()
 * makes a tile from the row at a given index. Deleting runs as a coroutine that asks first, then
 * calls the repository and reports the outcome in a toast.
 */
#include "features/brands/ui/screens/brand_list_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/brands/data/brand_repository.h"
#include "features/brands/providers/brand_search.h"
#include "features/brands/ui/widgets/brand_form_sheet.h"
#include "features/brands/ui/widgets/brand_tile.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_toast.h"

#include <QPointer>

#include <exception>

// The title is localized through the parent because this object is not yet built when the base
// class arguments are evaluated.
BrandListScreen::BrandListScreen(AppScope &scope, QWidget *parent)
    : CatalogueListScreen(scope, QString::fromLatin1(screenKey),
                          ResponsiveContext::localized(parent, u"Brands"_qs, u"العلامات التجارية"_qs),
                          scope.service<BrandSearch>(), parent),
      m_repository(scope.service<BrandRepository>())
{
    setObjectName(QStringLiteral("BrandListScreen"));
    const QString addLabel = ResponsiveContext::localized(this, u"Add Brand"_qs, u"إضافة علامة تجارية"_qs);
    addButton()->setTooltip(addLabel);
    addButton()->setOnPressed([this] { showAddEditSheet(); });

    VEmptyState *empty = page()->emptyState();
    empty->setDsIcon(VIcons::brand);
    empty->setTitle(ResponsiveContext::localized(this, u"No brands found"_qs, u"لا توجد علامات تجارية"_qs));
    empty->setActionLabel(addLabel);
    empty->setOnAction([this] { showAddEditSheet(); });
    // Left to the end of this constructor: while the base constructor runs, the overrides of
    // watch() and buildRow() are out of reach and m_repository is not yet bound.
    restart();
}

std::unique_ptr<QueryWatch> BrandListScreen::watch(const QString &search)
{
    return m_repository.watchAll(
        search.isEmpty() ? std::nullopt : std::optional<QString>(search),
        [this](const std::vector<Brand> &rows) {
            // The rows are stored before the count is announced, since buildRow() looks them up in
            // m_brands by index.
            m_brands = rows;
            showRows(int(m_brands.size()));
        },
        [this](const QString &error) { showError(error); });
}

// The index must lie within m_brands; at() throws for one outside it.
QWidget *BrandListScreen::buildRow(int index, QWidget *parent)
{
    BrandTile::Actions actions{[this](const Brand &brand) { showAddEditSheet(brand); },
                               [this](const Brand &brand) { confirmDelete(brand); }};
    return new BrandTile(m_brands.at(std::size_t(index)), std::move(actions), parent);
}

void BrandListScreen::showAddEditSheet(std::optional<Brand> brand)
{
    BrandFormSheet::open(this, m_repository, std::move(brand));
}

// The brand is taken by value because the coroutine goes on after the tile's callback has
// returned, when a reference into the tile could be gone. The screen itself may also be destroyed
// during either wait, so the guarded pointer is checked after each one before any member is used.
QCoro::Task<void> BrandListScreen::confirmDelete(Brand brand)
{
    QPointer<BrandListScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    QCoro::Task<bool> asked =
        VConfirmDialog::show(this,
                             ResponsiveContext::localized(this, u"Are you sure you want to delete this brand?"_qs,
                                                          u"هل أنت متأكد من حذف هذه العلامة التجارية؟"_qs),
                             ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await asked;
    if (!confirmed || !self)
        co_return;
    // A failure inside remove(), such as RecordNotFound for a missing row, is rethrown at the
    // co_await, so the wait has to be inside the try.
    try {
        QCoro::Task<void> removal = m_repository.remove(brand.id);
        co_await removal;
    } catch (const std::exception &e) {
        if (self)
            VToast::show(this,
                         ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                             ResponsiveContext::failureText(this, e),
                         {VToastKind::danger});
        co_return;
    }
    // Only the toast is shown here; m_brands is not touched, as its rows come solely from the
    // callback in watch().
    if (self)
        VToast::show(this, ResponsiveContext::localized(this, u"Brand deleted"_qs, u"تم حذف العلامة التجارية"_qs),
                     {VToastKind::ok});
}
