/*
 * Builds a document number in one pass from left to right, copying the text between placeholders
 * and never scanning inserted text again.
 */
#include "core/sync/number_format.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The width digits may be any length; anything past two significant digits is over the cap.
int clampedWidth(QStringView digits)
{
    // Leading zeros go first, so "007" counts as 7 and not as over the cap; the last digit stays,
    // so "000" is 0.
    while (digits.size() > 1 && digits.front() == u'0')
        digits = digits.mid(1);
    if (digits.size() > 2)
        return NumberFormat::maxWidth;
    return std::min(digits.toInt(), NumberFormat::maxWidth);
}

} // namespace

QString NumberFormat::apply(QStringView pattern, qint64 number, int year)
{
    // The zero before the width stays outside the capture: "{n:05d}" captures 5, and 42 becomes
    // 00042.
    static const QRegularExpression placeholder(QStringLiteral(R"(\{(n|year|type)(?::0?(\d+)d)?\})"));
    QString out;
    out.reserve(pattern.size() + maxWidth);
    qsizetype copied = 0;
    for (auto it = placeholder.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += pattern.mid(copied, match.capturedStart() - copied);
        copied = match.capturedEnd();
        const QStringView name = match.capturedView(1);
        if (name == u"n") {
            const QString digits = QString::number(number);
            const QStringView width = match.capturedView(2);
            out += width.isEmpty() ? digits : digits.rightJustified(clampedWidth(width), u'0');
        } else if (name == u"year") {
            out += QString::number(year);
        }
        // "{type}" stands for nothing.
    }
    out += pattern.mid(copied);
    return out;
}
