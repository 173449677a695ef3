/*
 * Holds the bulk edit grid's rows, a flag for each telling whether it differs from its stored
 * product, and the total of those flags. An edit or a save works out the flag of the one row it
 * touched and moves the total when that flag flips. m_rows and m_dirty share their indexes, so
 * they must grow and empty together. Edits announce a changed total at once, while saves wait in
 * m_saved for flushSaved.
 */
#include "features/products/ui/grid/product_edit_model.h"

ProductEditModel::ProductEditModel(QObject *parent) : ProductGridModel(ProductGridColumns::edit(), parent) {}

int ProductEditModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const ProductGridValues &ProductEditModel::valuesAt(int row) const
{
    return m_rows[std::size_t(row)]->values();
}

ProductGridValues &ProductEditModel::mutableValuesAt(int row)
{
    return m_rows[std::size_t(row)]->values();
}

ProductGridModel::RowState ProductEditModel::rowState(int row) const
{
    return isModified(row) ? RowState::modified : RowState::plain;
}

std::optional<double> ProductEditModel::quantityDelta(int row) const
{
    return m_rows[std::size_t(row)]->quantityDelta();
}

QString ProductEditModel::extraToolTip(int row) const
{
    if (!isModified(row))
        return {};
    return localized(u"Edit"_qs, u"تعديل"_qs) + u": "_qs + m_rows[std::size_t(row)]->product().name;
}

void ProductEditModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_dirty.clear();
    m_saved.clear();
    endResetModel();
    setCount(0);
}

void ProductEditModel::append(const std::vector<Product> &products)
{
    if (products.empty())
        return;
    const int first = rowCount();
    // The last index is inclusive: 3 products after 10 rows announce rows 10 to 12.
    beginInsertRows({}, first, first + int(products.size()) - 1);
    int added = 0;
    for (const Product &product : products) {
        m_rows.push_back(std::make_shared<EditRow>(product));
        const bool dirty = m_rows.back()->isDirty();
        m_dirty.push_back(dirty ? 1 : 0);
        added += dirty ? 1 : 0;
    }
    endInsertRows();
    // One signal serves the whole batch, sent after the insertion is closed so that listeners find
    // the new rows in place.
    setCount(m_modified + added);
}

int ProductEditModel::rowOf(const EditRow *row) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == row)
            return int(i);
    return -1;
}

std::vector<std::shared_ptr<EditRow>> ProductEditModel::modifiedRows() const
{
    std::vector<std::shared_ptr<EditRow>> rows;
    rows.reserve(std::size_t(m_modified));
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_dirty[i])
            rows.push_back(m_rows[i]);
    return rows;
}

void ProductEditModel::rowSaved(int row, const ProductChanges &changes, const ProductGridValues &sent)
{
    EditRow &saved = *m_rows[std::size_t(row)];
    saved.takeSaved(changes, sent);
    const bool dirty = saved.isDirty();
    char &was = m_dirty[std::size_t(row)];
    // A row edited while its save ran can still be dirty here, and then the total stays as it is.
    if (bool(was) != dirty) {
        was = dirty ? 1 : 0;
        // Changed directly, because setCount would emit a signal for each saved row.
        m_modified += dirty ? 1 : -1;
    }
    m_saved.push_back(row);
}

void ProductEditModel::flushSaved()
{
    std::vector<int> rows;
    // Swapping empties m_saved before a signal goes out, so a listener that saves or clears can't
    // disturb the loop.
    rows.swap(m_saved);
    for (const int row : rows)
        if (row < rowCount())
            announceRow(row);
    announceCount();
}

void ProductEditModel::rowEdited(int row)
{
    const bool dirty = m_rows[std::size_t(row)]->isDirty();
    char &was = m_dirty[std::size_t(row)];
    if (bool(was) == dirty)
        return;
    was = dirty ? 1 : 0;
    setCount(m_modified + (dirty ? 1 : -1));
}

void ProductEditModel::setCount(int count)
{
    m_modified = count;
    announceCount();
}

void ProductEditModel::announceCount()
{
    // A total that returns to its announced value stays silent: 5 falls to 4 by a save, an edit
    // brings it back to 5 before the flush, and no signal is sent.
    if (m_announced == m_modified)
        return;
    m_announced = m_modified;
    emit modifiedCountChanged(m_modified);
}
