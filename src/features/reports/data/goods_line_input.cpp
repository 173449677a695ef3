#include "features/reports/data/goods_line_input.h"

#include "core/utils/number_text.h"

namespace GoodsLineInput {

std::optional<double> quantity(QStringView text)
{
    const std::optional<double> value = NumberText::read(text);
    if (!value || !(*value > 0))
        return std::nullopt;
    return value;
}

std::optional<double> unitPrice(QStringView text)
{
    const std::optional<double> value = NumberText::read(text);
    if (!value || !(*value >= 0))
        return std::nullopt;
    // "-0" is a price of 0, and is sent as one.
    return *value + 0.0;
}

} // namespace GoodsLineInput
