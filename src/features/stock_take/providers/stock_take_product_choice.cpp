/*
 * Offers products as a list with ticks, where m_shown maps the rows left by the search to entries
 * in m_all. Ticks are kept apart as product ids, not row numbers, so a search or a new product
 * list does not shift them. A tick set through setData() also goes through toggle(), which updates
 * the row and then emits tickedChanged().
 */
#include "features/stock_take/providers/stock_take_product_choice.h"

#include "products_table.h"

StockTakeProductChoice::StockTakeProductChoice(QObject *parent) : QAbstractListModel(parent) {}

void StockTakeProductChoice::setProducts(const std::vector<Product> &products)
{
    beginResetModel();
    m_all.clear();
    m_all.reserve(products.size());
    // The lower-cased name is stored once per load, so a search need not convert every name again.
    // A product without a code gets empty text.
    for (const Product &p : products)
        m_all.push_back({p.id, p.name, p.name.toLower(), p.code.value_or(QString())});
    refilter();
    endResetModel();
}

void StockTakeProductChoice::setSearch(const QString &text)
{
    // Compared after lower-casing, so going from "Tea" to "tea" resets nothing.
    const QString lower = text.toLower();
    if (lower == m_search)
        return;
    beginResetModel();
    m_search = lower;
    refilter();
    endResetModel();
}

void StockTakeProductChoice::refilter()
{
    m_shown.clear();
    for (size_t i = 0; i < m_all.size(); ++i)
        if (m_search.isEmpty() || m_all[i].lowerName.contains(m_search))
            m_shown.push_back(int(i));
}

void StockTakeProductChoice::clearTicks()
{
    if (m_ticked.isEmpty())
        return;
    m_ticked.clear();
    // With no row shown there is no range to announce, but tickedChanged() must still go out
    // because hidden ticks were dropped.
    if (!m_shown.empty())
        emit dataChanged(index(0), index(int(m_shown.size()) - 1), {Qt::CheckStateRole});
    emit tickedChanged();
}

void StockTakeProductChoice::toggle(int row)
{
    if (row < 0 || size_t(row) >= m_shown.size())
        return;
    const QString &id = m_all[size_t(m_shown[size_t(row)])].id;
    // removeOne() tells whether the id was ticked; if not, it goes to the end. Ticking A and B,
    // then A off and on again, leaves B, A.
    if (!m_ticked.removeOne(id))
        m_ticked.append(id);
    emit dataChanged(index(row), index(row), {Qt::CheckStateRole});
    emit tickedChanged();
}

int StockTakeProductChoice::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant StockTakeProductChoice::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_shown.size())
        return {};
    const Entry &e = m_all[size_t(m_shown[size_t(index.row())])];
    switch (role) {
    case Qt::DisplayRole:
        return e.code.isEmpty() ? e.name : e.name + u'\n' + e.code;
    case Qt::CheckStateRole:
        return m_ticked.contains(e.id) ? Qt::Checked : Qt::Unchecked;
    case IdRole:
        return e.id;
    case CodeRole:
        return e.code;
    default:
        return {};
    }
}

bool StockTakeProductChoice::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    // toggle() flips, so it is called only on a difference; otherwise checking a row that is
    // already ticked would untick it.
    const bool want = value.toInt() == Qt::Checked;
    const bool has = data(index, Qt::CheckStateRole).toInt() == Qt::Checked;
    if (want != has)
        toggle(index.row());
    return true;
}

Qt::ItemFlags StockTakeProductChoice::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not user-checkable: the list ticks a row on any click, and the box must not tick it twice.
    return Qt::ItemIsEnabled;
}
