/*
 * Derives the lists and the figure the currency tabs show from the register's items and the kept
 * choices. Nothing is stored here: lists go out as copies, so they stay as they were when the
 * register changes later. Only chooseDefaults writes, and it writes to the choices, which tell
 * their listeners through their changed signal.
 */
#include "features/currency/providers/currency_providers.h"

#include "features/currency/providers/currency_choices.h"

namespace {

bool listed(const std::vector<CurrencyItem> &currencies, const std::optional<QString> &id)
{
    // The unset id is tested first, so true also tells the caller that the optional holds a value.
    return id && std::any_of(currencies.begin(), currencies.end(), [&](const CurrencyItem &c) { return c.id == *id; });
}

} // namespace

std::vector<CurrencyItem> CurrencyProviders::filtered(const std::vector<CurrencyItem> &currencies,
                                                      const QString &search)
{
    const QString needle = search.toLower();
    std::vector<CurrencyItem> out;
    for (const CurrencyItem &item : currencies) {
        if (!item.isActive)
            continue;
        // An empty text matches every active item, which is what convertible relies on.
        if (needle.isEmpty() || item.code.toLower().contains(needle) || item.name.toLower().contains(needle) ||
            (item.nameAr && item.nameAr->contains(search)))
            out.push_back(item);
    }
    return out;
}

std::vector<CurrencyItem> CurrencyProviders::convertible(const std::vector<CurrencyItem> &currencies)
{
    return filtered(currencies, QString());
}

std::vector<CurrencyItem> CurrencyProviders::withHistory(const std::vector<CurrencyItem> &currencies)
{
    std::vector<CurrencyItem> out;
    for (const CurrencyItem &item : currencies)
        if (item.isActive && !item.isBase)
            out.push_back(item);
    return out;
}

double CurrencyProviders::converted(const CurrencyRepository &currencies, const CurrencyChoices &choices)
{
    const std::vector<CurrencyItem> &items = currencies.currencies();
    if (!listed(items, choices.from()) || !listed(items, choices.to()) || choices.amount() == 0.0)
        return 0.0;
    return currencies.convert(*choices.from(), *choices.to(), choices.amount());
}

bool CurrencyProviders::chooseDefaults(const std::vector<CurrencyItem> &choices, CurrencyChoices &kept)
{
    if (choices.empty() || listed(choices, kept.from()))
        return false;
    // The source is set first, so listeners hear of it while the target is still the old one. From
    // the choices SAR and USD, SAR becomes the source and USD the target.
    kept.setFrom(choices.front().id);
    if (choices.size() > 1)
        kept.setTo(choices[1].id);
    return true;
}
