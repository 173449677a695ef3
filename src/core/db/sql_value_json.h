#pragma once

#include "core/db/sql_value.h"

#include <nlohmann/json.hpp>

// A value as JSON: null, a number, or a text (a blob's bytes as text).
inline nlohmann::ordered_json sqlValueJson(const SqlValue &value)
{
    if (const auto *n = std::get_if<qint64>(&value))
        return *n;
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *text = std::get_if<QString>(&value))
        return text->toStdString();
    if (const auto *blob = std::get_if<QByteArray>(&value))
        return blob->toStdString();
    return nullptr;
}
