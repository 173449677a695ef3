/*
 * Lets the user pick one variant of a product in a draggable sheet and hands the choice back to an
 * awaiting caller. pick reads the variants, opens the sheet and waits for it to close; the sheet
 * fills its rows once, in its constructor, and choose records the picked row for pick to read at
 * the end.
 */
#include "features/purchase_orders/ui/widgets/purchase_variant_picker.h"

#include "core/app_scope.h"
#include "features/products/data/product_variant_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QListView>
#include <QPointer>
#include <QStandardItemModel>

#include <cmath>

namespace {
constexpr VSheet::DragRange purchaseVariantHeights{0.3, 0.7, 0.7};
} // namespace

QCoro::Task<std::optional<ProductVariant>> PurchaseVariantPicker::pick(QWidget *context, AppScope &scope,
                                                                       Product product)
{
    // Other code runs while the read is awaited and may destroy the widget, so it is watched from
    // before the wait and tested after it.
    QPointer<QWidget> caller(context);
    std::vector<ProductVariant> variants;
    try {
        auto reading = scope.service<ProductVariantRepository>().getByProduct(product.id);
        variants = co_await reading;
    } catch (...) {
        // A failed read ends like a sheet closed without a choice: the caller gets no variant and
        // no error.
        co_return std::nullopt;
    }
    if (!caller || variants.empty())
        co_return std::nullopt;
    auto *sheet = new PurchaseVariantPicker(product, std::move(variants), caller->window());
    VSheet::openDraggable(caller, sheet, purchaseVariantHeights);
    auto closed = untilSheetClosed<PurchaseVariantPicker, std::optional<ProductVariant>>(
        sheet, [](const PurchaseVariantPicker &open) { return open.chosen(); });
    co_return co_await closed;
}

PurchaseVariantPicker::PurchaseVariantPicker(const Product &product, std::vector<ProductVariant> variants,
                                             QWidget *parent)
    : VPickerFrame(
          {.namePrefix = u"purchaseVariant"_qs, .title = product.name + u"\n"_qs + u"اختر متغير / Select Variant"_qs},
          parent),
      m_variants(std::move(variants)), m_rows(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("purchaseVariantPicker"));
    const bool english = !ResponsiveContext::isRtl(parent);
    // Rows are appended in the order of m_variants, which is what lets variantAt use a row number
    // as an index.
    for (const ProductVariant &variant : m_variants) {
        auto *row = new QStandardItem(variant.name + u'\n' + detailText(variant, english));
        row->setEditable(false);
        row->setSizeHint(QSize(0, 56));
        m_rows->appendRow(row);
    }
    list()->setSpacing(4);
    setRowModel(m_rows);
}

QString PurchaseVariantPicker::detailText(const ProductVariant &variant, bool english)
{
    // Infinity and NaN have no whole number to convert to, so they show as 0; 4.9 shows as 4 and
    // -1.5 as -1.
    const double stock = std::isfinite(variant.quantity) ? std::trunc(variant.quantity) : 0;
    return (english ? u"Purchase Price"_qs : u"سعر الشراء"_qs) + u": "_qs +
           QString::number(variant.purchasePrice, 'f', 2) + u"  |  "_qs + (english ? u"Stock"_qs : u"المخزون"_qs) +
           u": "_qs + QString::number(qint64(stock));
}

void PurchaseVariantPicker::choose(int row)
{
    m_chosen = variantAt(row);
}
