#pragma once

#include "features/products/ui/grid/edit_row.h"
#include "features/products/ui/grid/product_grid_model.h"

#include <memory>
#include <vector>

// The rows of the bulk edit grid. It keeps the number of modified rows as edits come in, one row
// at a time, so a keystroke never walks the whole grid.
class ProductEditModel : public ProductGridModel
{
    Q_OBJECT

public:
    explicit ProductEditModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    const ProductGridValues &valuesAt(int row) const override;
    RowState rowState(int row) const override;
    std::optional<double> quantityDelta(int row) const override;
    ExtraCell extraCell() const override { return ExtraCell::mark; }
    // "Edit: " and the product's name on a modified row's mark.
    QString extraToolTip(int row) const override;

    // Drops every row, unsaved edits included.
    void clear();
    // One row per product, after the others.
    void append(const std::vector<Product> &products);

    // Rows are shared with a running save, which goes on with them when they leave the grid.
    const std::shared_ptr<EditRow> &rowAt(int row) const { return m_rows[std::size_t(row)]; }
    // The grid row of a row, or -1 when it is no longer shown.
    int rowOf(const EditRow *row) const;

    int modifiedCount() const { return m_modified; }
    bool isModified(int row) const { return m_dirty[std::size_t(row)] != 0; }
    // The modified rows in grid order.
    std::vector<std::shared_ptr<EditRow>> modifiedRows() const;

    // The row was written with `changes` while it held `sent` (see EditRow::takeSaved). The row
    // and the count are announced at the next flushSaved, so a long save repaints the grid a few
    // times a second rather than once a row.
    void rowSaved(int row, const ProductChanges &changes, const ProductGridValues &sent);
    void flushSaved();

signals:
    void modifiedCountChanged(int count);

protected:
    ProductGridValues &mutableValuesAt(int row) override;
    void rowEdited(int row) override;

private:
    void setCount(int count);
    void announceCount();

    std::vector<std::shared_ptr<EditRow>> m_rows;
    // Whether each row is modified, as last worked out.
    std::vector<char> m_dirty;
    int m_modified = 0;
    // The count announced last, and the rows saved since then.
    int m_announced = 0;
    std::vector<int> m_saved;
};
