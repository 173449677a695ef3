#pragma once

#include "features/tax/data/tax_repository.h"

#include <QString>

#include <optional>
#include <vector>

// What the tax screen derives from the register: the list shown and the default's banner, and
// how a rate reads.
class TaxProviders
{
public:
    // The active configurations (all of them with `showInactive`); with a search text, those whose
    // name holds it in any case or whose Arabic name holds it as typed. The order stays.
    static std::vector<TaxConfig> filtered(const std::vector<TaxConfig> &taxes, const QString &search,
                                           bool showInactive);
    // The first configuration that is both the default and active.
    static std::optional<TaxConfig> defaultTax(const std::vector<TaxConfig> &taxes);
    // A whole rate without decimals, any other with `decimals`: 15 as "15", 7.5 as "7.5" for one.
    static QString rateText(double rate, int decimals);
};
