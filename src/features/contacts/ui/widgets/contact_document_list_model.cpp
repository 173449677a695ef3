/*
 * Keeps a flat list of documents that is replaced as a whole; views read it through roles, the
 * card delegate through itemAt and the two text helpers.
 */
#include "features/contacts/ui/widgets/contact_document_list_model.h"

#include "core/utils/formatters.h"

#include <cmath>

// The reset makes attached views drop their old indexes; pointers from itemAt must not be kept
// across it.
void ContactDocumentListModel::setItems(std::vector<ContactDocumentItem> items)
{
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

const ContactDocumentItem *ContactDocumentListModel::itemAt(int row) const
{
    if (row < 0 || row >= int(m_items.size()))
        return nullptr;
    return &m_items[std::size_t(row)];
}

int ContactDocumentListModel::rowCount(const QModelIndex &parent) const
{
    // A row has no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ContactDocumentListModel::data(const QModelIndex &index, int role) const
{
    const ContactDocumentItem *item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item->title;
    case IdRole:
        return item->id;
    case RouteRole:
        return item->routeName;
    default:
        return {};
    }
}

QString ContactDocumentListModel::dateText(const ContactDocumentItem &item)
{
    return item.look == ContactDocumentItem::Look::order ? Formatters::dateTime(item.date) : Formatters::date(item.date);
}

QString ContactDocumentListModel::amountText(const ContactDocumentItem &item)
{
    if (item.look == ContactDocumentItem::Look::order)
        return Formatters::amount(item.amount);
    // Without grouping and independent of the locale: 1234.5 becomes 1234.50.
    return QString::number(item.amount, 'f', 2);
}
