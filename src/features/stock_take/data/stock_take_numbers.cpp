#include "features/stock_take/data/stock_take_numbers.h"

#include "core/utils/number_text.h"

#include <cmath>

namespace {

// Beyond this many digits a typed count is no longer a whole number a double holds exactly.
constexpr int maxCountDigits = 15;

} // namespace

QString StockTakeNumbers::countField(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'f', 2);
}

QString StockTakeNumbers::quantity(double value)
{
    return NumberText::write(value);
}

QString StockTakeNumbers::variance(double value)
{
    const QString text = NumberText::write(value);
    // -0.0 is no shortage.
    if (value == 0.0)
        return QStringLiteral("+0.0");
    return value > 0 ? u'+' + text : text;
}

StockTakeNumbers::Grade StockTakeNumbers::grade(double variance)
{
    if (variance == 0.0)
        return Grade::matched;
    return std::fabs(variance) <= 2.0 ? Grade::small : Grade::large;
}

std::optional<double> StockTakeNumbers::readCount(const QString &text)
{
    if (text.isEmpty() || text.size() > maxCountDigits)
        return std::nullopt;
    // Digits as an Arabic keyboard types them count as well.
    double count = 0;
    for (const QChar c : text) {
        const bool ascii = c >= u'0' && c <= u'9';
        const bool arabic = (c >= QChar(0x0660) && c <= QChar(0x0669)) || (c >= QChar(0x06F0) && c <= QChar(0x06F9));
        if (!ascii && !arabic)
            return std::nullopt;
        count = count * 10 + c.digitValue();
    }
    return count;
}
