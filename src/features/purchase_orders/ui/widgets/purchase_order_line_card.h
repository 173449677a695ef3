#pragma once

#include "features/purchase_orders/data/purchase_order_records.h"
#include "shared/widgets/v_card.h"

#include <functional>

class VText;

// One entered purchase line: the product's name (its id until the name is read, or when the
// product is gone), the variant and unit, the four figures and the line's total. A tap edits it;
// the delete button removes it without asking.
class PurchaseOrderLineCard : public VCard
{
    Q_OBJECT

public:
    PurchaseOrderLineCard(const PurchaseOrderItemInput &line, std::function<void()> onEdit,
                          std::function<void()> onRemove, QWidget *parent = nullptr);

    VText *nameText() const { return m_name; }
    VText *totalText() const { return m_total; }
    // Shows the product's name in place of its id.
    void setProductName(const QString &name);

private:
    VText *m_name;
    VText *m_total;
};
