#pragma once

#include "products_table.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Whatever can turn a scanned or typed code into the product it stands for.
class ProductCodeLookup
{
public:
    virtual ~ProductCodeLookup() = default;
    virtual QCoro::Task<std::optional<Product>> findByCode(QString code) = 0;
};

// The code lookup as the screens that scan reach it: exactly the catalogue's own lookup, so a
// code means the same product whichever screen read it.
class ScannerService
{
public:
    explicit ScannerService(ProductCodeLookup &lookup) : m_lookup(lookup) {}

    QCoro::Task<std::optional<Product>> findProduct(QString code);

private:
    ProductCodeLookup &m_lookup;
};
