#pragma once

#include <QStringView>

#include <optional>

// What a line's edit dialog accepts, read as NumberText reads what a user typed ("inf" and
// "nan" are no numbers): nothing when the field is refused.
namespace GoodsLineInput {

// A number above 0.
std::optional<double> quantity(QStringView text);
// A number of 0 or more.
std::optional<double> unitPrice(QStringView text);

} // namespace GoodsLineInput
