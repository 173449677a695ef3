#pragma once

#include "features/products/ui/grid/entry_row.h"
#include "features/products/ui/grid/product_grid_model.h"

#include <QSet>

#include <optional>
#include <vector>

// The rows of the entry grid: never fewer than one, each with an id that stays while rows around
// it come and go, so a save that runs while the user edits still finds the rows it chose.
class ProductEntryModel : public ProductGridModel
{
    Q_OBJECT

public:
    using RowId = quint64;

    // Starts with one empty row.
    explicit ProductEntryModel(QObject *parent = nullptr);

    // What an incomplete row's cells tell when the pointer rests on them.
    QString incompleteToolTip() const;

    const EntryRow &entryAt(int row) const { return m_rows[std::size_t(row)].entry; }
    RowId rowId(int row) const { return m_rows[std::size_t(row)].id; }
    // The row of that id now; -1 when it was removed.
    int rowOf(RowId id) const;
    // Appends one new empty row and gives its index.
    int addRow();
    // Any row holds an entry: leaving would lose typed work.
    bool holdsEntry() const;
    // Marks every incomplete row that holds an entry (of these ids only, when given), until it
    // becomes complete or empty.
    void markIncompleteRows(const std::optional<QSet<RowId>> &among = std::nullopt);
    // Removes the rows of these ids, then adds an empty row when none is left.
    void removeRowsById(const QSet<RowId> &ids);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Removes rows, but never the last one.
    bool removeRows(int row, int count, const QModelIndex &parent = {}) override;

    const ProductGridValues &valuesAt(int row) const override;
    RowState rowState(int row) const override;
    ExtraCell extraCell() const override { return ExtraCell::remove; }
    bool canRemoveRows() const override { return m_rows.size() > 1; }
    QString rowToolTip(int row) const override;

protected:
    ProductGridValues &mutableValuesAt(int row) override;
    void rowEdited(int row) override;

private:
    struct Row
    {
        RowId id = 0;
        EntryRow entry;
        bool marked = false;
    };
    // The extra cells' offer to remove follows the row count.
    void announceRemoveCells();

    std::vector<Row> m_rows;
    RowId m_nextId = 1;
};
