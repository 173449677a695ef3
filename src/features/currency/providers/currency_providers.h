#pragma once

#include "features/currency/data/currency_repository.h"

#include <QString>

#include <vector>

class CurrencyChoices;

// What the currency screen derives from the register and the kept choices.
class CurrencyProviders
{
public:
    // The active currencies; with a search text, those whose code or name holds it in any case,
    // or whose Arabic name holds it as typed. The register's order stays.
    static std::vector<CurrencyItem> filtered(const std::vector<CurrencyItem> &currencies, const QString &search);
    // The converter's choices: every active currency, the base among them.
    static std::vector<CurrencyItem> convertible(const std::vector<CurrencyItem> &currencies);
    // The history tab's choices: the active currencies but the base.
    static std::vector<CurrencyItem> withHistory(const std::vector<CurrencyItem> &currencies);
    // The converter's result: 0.0 while a side is unchosen or no longer listed, or the amount is 0.
    static double converted(const CurrencyRepository &currencies, const CurrencyChoices &choices);
    // Fills an unchosen source with the first choice and, when there is a second, the target with
    // it. True when it changed a choice.
    static bool chooseDefaults(const std::vector<CurrencyItem> &choices, CurrencyChoices &kept);
};
