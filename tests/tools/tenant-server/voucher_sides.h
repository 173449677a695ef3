#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <map>

// What a stored voucher does to each account: account id -> its lines' debits less their credits.
inline std::map<qint64, double> voucherSides(const nlohmann::ordered_json &voucher)
{
    std::map<qint64, double> out;
    for (const nlohmann::ordered_json &line : voucher.at("voucher_items"))
        out[line.at("account_id").get<qint64>()] += line.at("debit").get<double>() - line.at("credit").get<double>();
    return out;
}
