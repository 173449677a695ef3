/*
 * Reads an account's names from a report row, whichever form "account_name" takes. Both the object
 * form and the JSON text form end in fromLanguages.
 */
#include "features/reports/data/report_names.h"

#include "core/sync/pull/pull_readers.h"

using json = nlohmann::ordered_json;

namespace {

// A value that is not a text, null included, counts as absent, so get() never meets a wrong type.
std::optional<QString> textMember(const json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

ReportAccountName fromLanguages(const json &names, std::optional<QString> arabic)
{
    ReportAccountName result;
    result.name = textMember(names, "en").value_or(QString());
    // The row's own "account_name_ar" wins over the "ar" inside the name, even when it is empty.
    result.nameAr = arabic ? arabic : textMember(names, "ar");
    return result;
}

} // namespace

ReportAccountName parseLocalizedName(const json &row)
{
    std::optional<QString> arabic = row.is_object() ? textMember(row, "account_name_ar") : std::nullopt;
    if (!row.is_object())
        return {};
    const auto name = row.find("account_name");
    if (name == row.end())
        return {QString(), arabic};
    if (name->is_object())
        return fromLanguages(*name, std::move(arabic));
    if (!name->is_string())
        return {QString(), arabic};
    const QString text = QString::fromStdString(name->get<std::string>());
    // The text {"en":"Cash"} gives the name "Cash"; when the parse fails, control falls through to
    // the plain text below.
    if (text.startsWith(u'{'))
        if (const std::optional<json> object = PullReaders::tryParseJsonMap(text))
            return fromLanguages(*object, std::move(arabic));
    return {text, arabic};
}
