/*
 * Reads name and status values from catalogue records, so that the pulls sharing them apply the
 * same fallbacks.
 */
#include "core/sync/pull/unit_names.h"

#include "core/sync/pull/pull_readers.h"

namespace UnitNames {

void setNames(const PullFields::json &record, PullFields::Row &row, const char *fallbackKey)
{
    auto [english, arabic] = PullReaders::localizedNames(record, "name");
    if (!english)
        english = PullReaders::str(record, "name");
    // Tried last, so a unit type never replaces a given name.
    if (!english && fallbackKey)
        english = PullReaders::str(record, fallbackKey);
    if (!arabic)
        arabic = PullReaders::str(record, "name_ar");
    // Without any English name the column gets empty text, while a missing Arabic name is written
    // as an empty SqlValue, which clears it.
    row.set("name", english.value_or(QString(u""_qs)));
    row.set("name_ar", arabic ? SqlValue(*arabic) : SqlValue());
}

bool activeUnlessZero(const PullFields::json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        return true;
    return it->get<double>() != 0.0;
}

PullFields::Field insertOnlyFixed(const char *column, SqlValue value)
{
    PullFields::Field field = PullFields::fixed(column, std::move(value));
    field.insertOnly = true;
    return field;
}

} // namespace UnitNames
