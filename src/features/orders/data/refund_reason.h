#pragma once

#include <QString>

// Why a sale is refunded; travels to the server by its name.
enum class RefundReason { customerRequest, defective, wrongItem, priceError, other };

// "customerRequest", "defective", "wrongItem", "priceError", "other".
QString refundReasonName(RefundReason reason);
