#pragma once

#include "shared/widgets/v_document_card.h"

#include <optional>

struct ReturnRecord;

using ReturnCardPart = VDocumentCardPart;
using ReturnCardPiece = VDocumentCardPiece;

// One return in the list: the shared document card with the return icon, the return's number,
// status badge, customer's or supplier's name when there is one, return date and total.
class ReturnCard : public VDocumentCard
{
public:
    ReturnCard(const QRectF &card, const ReturnRecord &record, const std::optional<QString> &contactName,
               const Look &look);

    // The height of every card, padding included.
    static qreal height(const Look &look);
};
