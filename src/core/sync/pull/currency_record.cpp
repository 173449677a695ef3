/*
 * Turns one currency object from the server into a CurrencyRecord, accepting more than one key or
 * shape for some values. A member that is null counts as absent, and each field then has its own
 * fallback.
 */
#include "core/sync/pull/currency_record.h"

#include "core/sync/pull/pull_readers.h"
#include "core/utils/json_text.h"

#include <cmath>

namespace {

using json = nlohmann::ordered_json;

// The result points into the given object and is valid only while that object lives unchanged.
const json *member(const json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> firstText(const json &object, std::initializer_list<const char *> keys)
{
    // The first key present decides, even when its text is empty: an empty currency_code beside a
    // code of "USD" gives an empty text.
    for (const char *key : keys)
        if (const json *value = member(object, key))
            return jsonText(*value);
    return std::nullopt;
}

bool isNumber(const json *value, double number)
{
    return value && value->is_number() && value->get<double>() == number;
}

std::optional<qint64> wholeNumber(const json &object, const char *key)
{
    if (std::optional<qint64> whole = PullReaders::integer(object, key))
        return whole;
    const json *value = member(object, key);
    if (value && value->is_number_float()) {
        const double d = value->get<double>();
        // The bound keeps the cast within the range of qint64. The fraction is cut toward zero, so
        // 2.9 gives 2.
        if (std::isfinite(d) && std::fabs(d) < 1.0e15)
            return qint64(std::trunc(d));
    }
    return std::nullopt;
}

} // namespace

CurrencyRecord CurrencyRecord::read(const json &currency, DefaultFlag defaultFlag)
{
    CurrencyRecord out;
    out.code = firstText(currency, {"currency_code", "code"}).value_or(QString(u""_qs));
    out.symbol = firstText(currency, {"currency_symbol", "symbol"}).value_or(out.code);

    out.name = out.code;
    if (const json *name = member(currency, "name")) {
        // An object without "en" leaves the code as the name, and a name_ar beside the object is
        // not read.
        if (name->is_object()) {
            if (const json *english = member(*name, "en"))
                out.name = jsonText(*english);
            if (const json *arabic = member(*name, "ar"))
                out.nameAr = jsonText(*arabic);
        } else {
            out.name = jsonText(*name);
            if (const json *arabic = member(currency, "name_ar"))
                out.nameAr = jsonText(*arabic);
        }
    } else if (const json *arabic = member(currency, "name_ar")) {
        out.nameAr = jsonText(*arabic);
    }

    out.exchangeRate = PullReaders::real(currency, "exchange_rate").value_or(1.0);
    // A missing rate has become 1.0 above, so such a currency counts as base too.
    const json *isDefault = member(currency, "is_default");
    out.isBase =
        out.exchangeRate == 1.0 || PullReaders::flag(currency, "is_base") || isNumber(isDefault, 1.0) ||
        (defaultFlag == DefaultFlag::numberOrTrue && isDefault && isDefault->is_boolean() && isDefault->get<bool>());
    out.decimalPlaces = wholeNumber(currency, "decimal_places").value_or(2);
    out.country = PullReaders::str(currency, "country").value_or(QString(u""_qs));

    // Active unless told otherwise: only a numeric 0 in either member, or a false is_active,
    // switches it off. A missing member or the text "0" does not.
    const json *status = member(currency, "status");
    const json *isActive = member(currency, "is_active");
    out.active = !(isNumber(status, 0.0) || isNumber(isActive, 0.0) ||
                   (isActive && isActive->is_boolean() && !isActive->get<bool>()));
    return out;
}
