#include "features/orders/providers/order_list_model.h"

// Placeholder until the paged model lands: keeps the build linking.
OrderListModel::OrderListModel(AppScope &scope, QObject *parent) : QAbstractListModel(parent), m_scope(scope) {}

OrderListModel::~OrderListModel() = default;

int OrderListModel::rowCount(const QModelIndex &) const
{
    return 0;
}

QVariant OrderListModel::data(const QModelIndex &, int) const
{
    return {};
}
