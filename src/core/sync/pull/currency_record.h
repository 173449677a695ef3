#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One currency as the server describes it, read the same way by the pull that stores it and by
// the register that keeps the list in memory.
struct CurrencyRecord
{
    QString code;
    QString symbol;
    QString name;
    std::optional<QString> nameAr;
    double exchangeRate = 1.0;
    bool isBase = false;
    qint64 decimalPlaces = 2;
    QString country;
    bool active = true;

    // Whether an "is_default" of true (not only 1) marks the base currency too.
    enum class DefaultFlag { numberOnly, numberOrTrue };
    static CurrencyRecord read(const nlohmann::ordered_json &currency, DefaultFlag defaultFlag);
};
