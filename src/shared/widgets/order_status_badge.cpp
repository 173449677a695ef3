#include "shared/widgets/order_status_badge.h"

// Placeholder until the badge lands: keeps the build linking.
OrderStatusBadge::OrderStatusBadge(const QString &status, Size size, QWidget *parent)
    : QWidget(parent), m_status(status), m_size(size)
{
}

QSize OrderStatusBadge::sizeHint() const
{
    return {};
}

void OrderStatusBadge::paintEvent(QPaintEvent *) {}

void OrderStatusBadge::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}
