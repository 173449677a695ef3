/*
 * Builds the texts of the refusal for an oversized adjustment, from the attempted change and the
 * current stock.
 */
#include "features/stock/data/stock_exceptions.h"

#include "features/stock/data/stock_quantity_text.h"

#include <cmath>

namespace {

std::string messageFor(double attempted)
{
    // The sign is dropped here, while textForm keeps it: -1500 gives "1500.0" and "-1500.0". Both
    // limits are literal text, so a change to the repository's limits must be repeated here.
    return (u"Adjustment of "_qs + StockQuantityText::plain(std::abs(attempted)) +
            u" is unusually large: at most 1000 units, and at most 100 times the current stock, can be adjusted at "
            u"once."_qs)
        .toStdString();
}

} // namespace

StockAdjustmentTooLargeException::StockAdjustmentTooLargeException(QString productId, double attempted, double current)
    : std::runtime_error(messageFor(attempted)), m_productId(std::move(productId)), m_attempted(attempted),
      m_current(current)
{
}

QString StockAdjustmentTooLargeException::textForm() const
{
    return u"StockAdjustmentTooLargeException: "_qs + message() + u" (product="_qs + m_productId + u", attempted="_qs +
           StockQuantityText::plain(m_attempted) + u", current="_qs + StockQuantityText::plain(m_current) + u")"_qs;
}
