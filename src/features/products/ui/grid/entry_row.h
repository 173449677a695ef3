#pragma once

#include "features/products/data/product_repository.h"
#include "features/products/ui/grid/product_grid_values.h"

// One product to be created by the entry grid, as typed: what a new row holds, whether the user
// put anything into it, and whether it can be saved as it is.
struct EntryRow
{
    // Empty texts, except quantity "1", tax "0" and discount "0"; nothing chosen.
    EntryRow();
    static const ProductGridValues &startingValues();

    ProductGridValues values;

    // A text differs from its starting value (blanks aside), or a choice or date is set.
    bool holdsEntry() const;
    // The trimmed name is not empty, the selling price reads as a number of at least 0, and
    // every other number cell is empty or reads: a typed "." is never taken for 0.
    bool isComplete() const;
    // The product a complete row creates: trimmed texts, an empty Arabic name or code as none,
    // an empty number as 0, the expiry day at its local midnight.
    NewProduct toNewProduct() const;
};
