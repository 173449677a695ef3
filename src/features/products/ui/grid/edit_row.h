#pragma once

#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_grid_values.h"
#include "products_table.h"

#include <QString>

// One product of the bulk edit grid: the product as it is stored, which every change is measured
// against, and the values being edited. A row nobody touched is never modified, whatever the
// stored figures look like.
class EditRow
{
public:
    explicit EditRow(Product product);

    const Product &product() const { return m_product; }
    const ProductGridValues &values() const { return m_values; }
    ProductGridValues &values() { return m_values; }

    // Some edited value differs from the stored product. A number that is blank or does not read
    // counts as the stored value, so a cleared price is no change.
    bool isDirty() const;
    // The quantity read (the stored one when blank or unreadable) less the stored quantity.
    double quantityDelta() const;
    // What a save writes: the names as stored, the figures read or the stored ones, the trimmed code or none (which
    // keeps the stored code), the chosen ids, the expiry day, and a clear order exactly when the
    // row has no day and the product had one.
    ProductChanges changes() const;
    // The row's product was written with `changes`, read from the row while it held `sent`: the
    // written values become the reference. A row left alone since then shows the stored values
    // again (a blanked code shows the code it kept); one edited meanwhile keeps its new edits.
    void takeSaved(const ProductChanges &changes, const ProductGridValues &sent);

    // The texts a row starts with: the money and rate figures with two decimals when those hold
    // the stored value exactly, the quantity as a real ("5.0"), the code or nothing.
    static ProductGridValues startingValues(const Product &product);
    // "12.50" for 12.5; "12.3456" for 12.3456, which two decimals would round.
    static QString moneyText(double value);

private:
    Product m_product;
    ProductGridValues m_values;
};
