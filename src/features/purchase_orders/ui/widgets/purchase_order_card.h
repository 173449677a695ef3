#pragma once

#include "shared/widgets/v_document_card.h"

#include <optional>

struct PurchaseOrder;

// One purchase order as a card (PoCard): the shared document card with the purchase order icon
// on a tile tinted by the status, the PO number with its compact PoStatusBadge, the supplier's
// name (its id while no name is known), the order date and the total. A card narrower than
// stackBelow stacks its parts.
class PoCard : public VDocumentCard
{
public:
    PoCard(const QRectF &card, const PurchaseOrder &order, const std::optional<QString> &supplierName,
           const Look &look);

    // The height of every card `width` wide, padding included.
    static qreal height(const Look &look, qreal width = stackBelow);
};
