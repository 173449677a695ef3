#pragma once

#include "product_variants_table.h"
#include "products_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class AppScope;
class QStandardItemModel;

// The variants a purchase line can be bought as, in a sheet of their own: each with its purchase
// price and the stock on hand. Unlike at the till, a variant with no stock can be chosen.
class PurchaseVariantPicker : public VPickerFrame
{
    Q_OBJECT

public:
    // Reads the product's active variants; with none, or once `context` is gone, completes with
    // none and shows nothing. Otherwise completes with the chosen variant, or none when the
    // sheet was closed without a choice.
    static QCoro::Task<std::optional<ProductVariant>> pick(QWidget *context, AppScope &scope, Product product);

    PurchaseVariantPicker(const Product &product, std::vector<ProductVariant> variants, QWidget *parent = nullptr);

    // "Purchase Price: 12.50  |  Stock: 4": the price with two decimals, the stock cut to a whole.
    static QString detailText(const ProductVariant &variant, bool english);

    const ProductVariant &variantAt(int row) const { return m_variants.at(std::size_t(row)); }
    const std::optional<ProductVariant> &chosen() const { return m_chosen; }

protected:
    void choose(int row) override;

private:
    std::vector<ProductVariant> m_variants;
    QStandardItemModel *m_rows;
    std::optional<ProductVariant> m_chosen;
};
