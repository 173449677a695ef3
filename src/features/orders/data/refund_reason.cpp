/*
 * Maps each refund reason to the fixed word the server gets; `other` and a value outside the enum
 * both fall through to the last return.
 */
#include "features/orders/data/refund_reason.h"

QString refundReasonName(RefundReason reason)
{
    switch (reason) {
    case RefundReason::customerRequest:
        return QStringLiteral("customerRequest");
    case RefundReason::defective:
        return QStringLiteral("defective");
    case RefundReason::wrongItem:
        return QStringLiteral("wrongItem");
    case RefundReason::priceError:
        return QStringLiteral("priceError");
    case RefundReason::other:
        break;
    }
    return QStringLiteral("other");
}
