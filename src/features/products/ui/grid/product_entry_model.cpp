/*
 * Holds the entry grid's rows and the mark that asks for what is missing in them. A row is found
 * again by its id, since its index shifts when a row above it goes; ids count up and are not
 * handed out twice. At least one row exists throughout: the constructor adds it, removeRows
 * refuses to take the last, and removeRowsById adds a fresh one before it removes all the others.
 */
#include "features/products/ui/grid/product_entry_model.h"

ProductEntryModel::ProductEntryModel(QObject *parent) : ProductGridModel(ProductGridColumns::entry(), parent)
{
    m_rows.push_back({m_nextId++, EntryRow(), false});
}

QString ProductEntryModel::incompleteToolTip() const
{
    return localized(QStringLiteral("Name and selling price are required"), QStringLiteral("الاسم وسعر البيع مطلوبان"));
}

int ProductEntryModel::rowOf(RowId id) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

int ProductEntryModel::addRow()
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back({m_nextId++, EntryRow(), false});
    endInsertRows();
    announceRemoveCells();
    return row;
}

bool ProductEntryModel::holdsEntry() const
{
    for (const Row &row : m_rows)
        if (row.entry.holdsEntry())
            return true;
    return false;
}

void ProductEntryModel::markIncompleteRows(const std::optional<QSet<RowId>> &among)
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = m_rows[i];
        if (among && !among->contains(row.id))
            continue;
        // An untouched row needs nothing and gets no mark. The same test takes an old mark away
        // once the row is complete or empty.
        const bool marked = row.entry.holdsEntry() && !row.entry.isComplete();
        if (marked == row.marked)
            continue;
        row.marked = marked;
        announceRow(int(i));
    }
}

void ProductEntryModel::removeRowsById(const QSet<RowId> &ids)
{
    if (ids.isEmpty())
        return;
    bool keepsOne = false;
    for (const Row &row : m_rows)
        keepsOne = keepsOne || !ids.contains(row.id);
    // The replacement must come first, because removeRows refuses to empty the grid. With a single
    // row of id 1 to remove, row 2 is appended, and then row 1 can go.
    if (!keepsOne)
        addRow();
    // Going from the end keeps the indexes still to be visited unchanged by each removal.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i)
        if (ids.contains(m_rows[std::size_t(i)].id))
            removeRows(i, 1);
}

int ProductEntryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool ProductEntryModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The last test protects the final row: of 3 rows, at most 2 can go in one call.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount() || count >= rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    announceRemoveCells();
    return true;
}

const ProductGridValues &ProductEntryModel::valuesAt(int row) const
{
    return m_rows[std::size_t(row)].entry.values;
}

ProductGridValues &ProductEntryModel::mutableValuesAt(int row)
{
    return m_rows[std::size_t(row)].entry.values;
}

ProductGridModel::RowState ProductEntryModel::rowState(int row) const
{
    return m_rows[std::size_t(row)].marked ? RowState::incomplete : RowState::plain;
}

void ProductEntryModel::rowEdited(int row)
{
    // The mark asks for what is missing; it goes once nothing is, and does not come back by
    // itself while the user is still typing.
    Row &r = m_rows[std::size_t(row)];
    if (r.marked && (r.entry.isComplete() || !r.entry.holdsEntry()))
        r.marked = false;
}

QString ProductEntryModel::rowToolTip(int row) const
{
    return rowState(row) == RowState::incomplete ? incompleteToolTip() : QString();
}

void ProductEntryModel::announceRemoveCells()
{
    if (m_rows.empty())
        return;
    const int column = extraColumn();
    // The whole column is announced because canRemoveRows depends on the row count: going from 2
    // rows to 1 also changes the cell of the row that stayed.
    emit dataChanged(index(0, column), index(rowCount() - 1, column), {ActionEnabledRole});
}
