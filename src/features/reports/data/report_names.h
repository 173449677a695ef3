#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// An account's names as a server report row gives them.
struct ReportAccountName
{
    QString name;
    std::optional<QString> nameAr;

    // What a report shows as the account's name: the name, else the Arabic one, else "".
    QString shown() const { return name.isEmpty() ? nameAr.value_or(QString()) : name; }
};

// The names of one row: "account_name_ar" when it is a text, and "account_name" as an object of
// "en" and "ar", the JSON text of one, or a plain text. A text that begins with "{" but is no JSON
// object is the name exactly as received; a name of any other kind is "".
ReportAccountName parseLocalizedName(const nlohmann::ordered_json &row);
