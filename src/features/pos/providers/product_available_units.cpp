/*
 * Works out which units a product can be sold in and remembers the answer by product id. The first
 * ask for an id starts a background read and returns none; once the read ends, the list is stored
 * and the signal goes out, and a later ask is answered from the store. Two containers carry the
 * state: ids being read, and lists already read.
 */
#include "features/pos/providers/product_available_units.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "features/products/data/product_repository.h"
#include "features/units/data/unit_conversion_repository.h"
#include "features/units/data/unit_repository.h"

#include <QDebug>
#include <QPointer>

ProductAvailableUnits::ProductAvailableUnits(AppScope &scope) : m_scope(scope) {}

std::optional<std::vector<UnitOption>> ProductAvailableUnits::optionsFor(const QString &productId)
{
    const auto found = m_options.constFind(productId);
    if (found != m_options.constEnd())
        return *found;
    if (!m_reading.contains(productId)) {
        // The mark goes in before the call, because the task runs at once up to its first wait and
        // removes the mark itself; set afterwards, it could stay behind.
        m_reading.insert(productId);
        fetch(productId);
    }
    return std::nullopt;
}

QCoro::Task<void> ProductAvailableUnits::fetch(QString productId)
{
    QPointer<ProductAvailableUnits> self(this);
    std::vector<UnitOption> options;
    try {
        auto reading = read(m_scope, productId);
        options = co_await reading;
    } catch (...) {
        qWarning().noquote() << u"ProductAvailableUnits: the units of a product could not be read: "_qs +
                                    currentError();
    }
    if (!self)
        co_return;
    m_reading.remove(productId);
    // Stored before the signal, so a slot that asks again at once finds the list.
    m_options.insert(productId, std::move(options));
    emit loaded(productId);
}

QCoro::Task<std::vector<UnitOption>> ProductAvailableUnits::read(AppScope &scope, QString productId)
{
    auto readingProduct = scope.service<ProductRepository>().getById(productId);
    const std::optional<Product> product = co_await readingProduct;
    // An empty list means "read, nothing to offer", unlike the none returned while a read is under
    // way.
    if (!product || !product->multiUnitEnabled || !product->unitId || product->unitId->isEmpty())
        co_return std::vector<UnitOption>{};
    UnitRepository &units = scope.service<UnitRepository>();
    auto readingBase = units.getById(*product->unitId);
    const std::optional<Unit> base = co_await readingBase;
    if (!base)
        co_return std::vector<UnitOption>{};
    auto readingConversions = scope.service<UnitConversionRepository>().getForUnit(base->id);
    const std::vector<UnitConversion> conversions = co_await readingConversions;

    std::vector<UnitOption> options{{1.0, base->id, base->name}};
    for (const UnitConversion &conversion : conversions) {
        const bool fromBase = conversion.fromUnitId == base->id;
        const QString otherId = fromBase ? conversion.toUnitId : conversion.fromUnitId;
        // Stored the other way round, the factor counts base units per other unit turned over.
        const double factor = fromBase                          ? conversion.conversionFactor
                              : conversion.conversionFactor > 0 ? 1.0 / conversion.conversionFactor
                                                                : 1.0;
        auto readingOther = units.getById(otherId);
        const std::optional<Unit> other = co_await readingOther;
        if (other)
            options.push_back({factor, other->id, other->name});
    }
    co_return options;
}
