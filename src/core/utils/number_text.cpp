/*
 * Reads typed numbers and writes them through the JSON library. read() turns Arabic digits into
 * Western ones, lets plainNumber() check the shape and only then converts. writeFixed() uses
 * read() in turn to test whether its rounded text still holds the value.
 */
#include "core/utils/number_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Western digits and point for the Arabic-Indic forms a keyboard in Arabic may type.
QString westernDigits(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Both Unicode blocks of Arabic digits run from 0 to 9 in order, so the offset is the
        // digit: U+0665 gives 5.
        if (u >= 0x0660 && u <= 0x0669)
            out.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            out.append(QChar(u'0' + (u - 0x06F0)));
        else if (u == 0x066B)
            out.append(u'.');
        else
            out.append(ch);
    }
    return out;
}

bool plainNumber(const QString &text)
{
    // Digits with one optional point, an optional sign first and an optional exponent: what
    // QString::toDouble would take beyond this (a thousands separator, "inf") is refused.
    int i = 0;
    const int n = int(text.size());
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        // isDigit() accepts digits of other scripts too; the bound of 128 leaves 0 to 9.
        if (text[i].isDigit() && text[i].unicode() < 128)
            ++digits;
        else if (text[i] == u'.' && !point)
            point = true;
        else
            break;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        int exponentDigits = 0;
        for (; i < n && text[i].isDigit() && text[i].unicode() < 128; ++i)
            ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // Leftover characters refuse the text: "12kg" stops at i = 2 of 4.
    return i == n;
}

} // namespace

std::optional<double> NumberText::read(QStringView text)
{
    const QString plain = westernDigits(text.trimmed());
    if (!plainNumber(plain))
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // A well-formed text can still overflow, as "1e999" does.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

NumberText::Cell NumberText::readCell(QStringView text)
{
    Cell cell;
    if (text.trimmed().isEmpty()) {
        cell.empty = true;
        return cell;
    }
    cell.value = read(text);
    return cell;
}

QString NumberText::write(double value)
{
    return QString::fromStdString(nlohmann::ordered_json(value).dump());
}

QString NumberText::writeShort(double value)
{
    QString text = write(value);
    if (text.endsWith(u".0"))
        text.chop(2);
    return text;
}

QString NumberText::writeFixed(double value, int decimals)
{
    const QString fixed = QString::number(value, 'f', decimals);
    // With two decimals 12.5 gives "12.50", which reads back equal and is kept; 12.345 does not
    // survive, so "12.345" is written.
    return read(fixed) == value ? fixed : writeShort(value);
}
