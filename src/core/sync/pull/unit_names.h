#pragma once

#include "core/sync/pull/pull_fields.h"

// The English and Arabic name columns of a catalogue record (a unit, a category, a brand): a
// name that may come per language, or as the JSON text of such a name, is split, and a missing
// Arabic name falls back to "name_ar". Every pull writes both, so a record without an Arabic
// name clears a stored one.
namespace UnitNames {

// fallbackKey: read when no English name is given ("unit_type" for units); nullptr for none.
void setNames(const PullFields::json &record, PullFields::Row &row, const char *fallbackKey = nullptr);

// A status that only the number 0 turns off: absent, the text "0" or false keep the record on.
bool activeUnlessZero(const PullFields::json &record, const char *key = "status");

// A column the pull sets to value when it inserts the row, and never on an update.
PullFields::Field insertOnlyFixed(const char *column, SqlValue value);

} // namespace UnitNames
