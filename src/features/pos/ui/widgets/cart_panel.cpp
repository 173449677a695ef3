#include "features/pos/ui/widgets/cart_panel.h"

CartPanel::CartPanel(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("cartPanel"));
}

CartBadge::CartBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartBadge"));
}

void CartBadge::setCount(int count)
{
    m_count = count;
    update();
}

QString CartBadge::text(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
