/*
 * Works out what to show from a list of taxes passed in; the functions keep no state.
 */
#include "features/tax/providers/tax_providers.h"

#include <cmath>

std::vector<TaxConfig> TaxProviders::filtered(const std::vector<TaxConfig> &taxes, const QString &search,
                                              bool showInactive)
{
    // Only the needle is lowered: "vat" finds "VAT 15", while the Arabic name is compared with the
    // untouched search text. An empty search lets every tax through.
    const QString needle = search.toLower();
    std::vector<TaxConfig> out;
    for (const TaxConfig &tax : taxes) {
        if (!showInactive && !tax.isActive)
            continue;
        if (needle.isEmpty() || tax.name.toLower().contains(needle) || (tax.nameAr && tax.nameAr->contains(search)))
            out.push_back(tax);
    }
    return out;
}

std::optional<TaxConfig> TaxProviders::defaultTax(const std::vector<TaxConfig> &taxes)
{
    // A switched-off tax keeps its default flag, so both flags are tested.
    for (const TaxConfig &tax : taxes)
        if (tax.isDefault && tax.isActive)
            return tax;
    return std::nullopt;
}

QString TaxProviders::rateText(double rate, int decimals)
{
    if (std::isfinite(rate) && rate == std::trunc(rate))
        return QString::number(rate, 'f', 0);
    // The decimals are fixed, not a maximum: 7.5 gives "7.50" with two.
    return QString::number(rate, 'f', decimals);
}
