#include "features/pos/ui/widgets/checkout_sheet.h"

#include "shared/widgets/v_sheet.h"

CheckoutSheet::CheckoutSheet(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("checkoutSheet"));
}

VSheet *CheckoutSheet::open(QWidget *context, AppScope &scope)
{
    return VSheet::openDraggable(context, new CheckoutSheet(scope), {0.5, 0.85, 0.95});
}
