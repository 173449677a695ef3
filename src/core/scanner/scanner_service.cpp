/*
 * Forwards a code to the injected lookup and returns its answer unchanged.
 */
#include "core/scanner/scanner_service.h"

QCoro::Task<std::optional<Product>> ScannerService::findProduct(QString code)
{
    auto found = m_lookup.findByCode(std::move(code));
    co_return co_await found;
}
