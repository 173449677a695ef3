#include "core/utils/formatters.h"

#include <QRegularExpression>

#include "core/db/date_time.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

constexpr int maxDecimals = 15;

QDateTime fieldsOf(const DateTime &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toMSecs(), value.isUtc() ? Qt::UTC : Qt::LocalTime);
}

// Our own writing instead of a locale's: which digits a platform's Arabic locale data uses has
// changed between releases, and these texts must not.
QString arabicIndicDigits(QString text)
{
    for (QChar &c : text) {
        if (c >= u'0' && c <= u'9')
            c = QChar(char16_t(0x0660 + (c.unicode() - u'0')));
    }
    return text;
}

QString padded(int number, int width)
{
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

QString datePart(const QDate &d)
{
    const QString year = d.year() < 0 ? u'-' + padded(-d.year(), 4) : padded(d.year(), 4);
    return year + u'/' + padded(d.month(), 2) + u'/' + padded(d.day(), 2);
}

QString timePart(const QTime &t)
{
    return padded(t.hour(), 2) + u':' + padded(t.minute(), 2);
}

// "," between groups of three digits of a run of Western digits.
QString grouped(const QString &digits)
{
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// The magnitude with exactly this many decimals, rounded to the nearest on its exact binary
// value, halves away from zero (the printing of Qt's number conversion).
QString fixed(double magnitude, int decimals)
{
    return QString::number(magnitude, 'f', decimals);
}

} // namespace

QString Formatters::date(const DateTime &value)
{
    return date(fieldsOf(value));
}

QString Formatters::date(const QDateTime &value)
{
    return arabicIndicDigits(datePart(value.date()));
}

QString Formatters::dateTime(const DateTime &value)
{
    return dateTime(fieldsOf(value));
}

QString Formatters::dateTime(const QDateTime &value)
{
    return arabicIndicDigits(datePart(value.date()) + u' ' + timePart(value.time()));
}

QString Formatters::amount(double value, int decimals, const QString &symbol)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    const QString text = fixed(std::fabs(value), std::clamp(decimals, 0, maxDecimals));
    // The sign follows what is shown: -0.001 at two decimals is "0.00", not "-0.00".
    const bool negative = value < 0 && (std::isinf(value) || text.contains(QRegularExpression(QStringLiteral("[1-9]"))));
    const QString prefix = (negative ? QStringLiteral("-") : QString()) + symbol;
    if (std::isinf(value))
        return prefix + u'∞';
    const qsizetype point = text.indexOf(u'.');
    if (point < 0)
        return prefix + grouped(text);
    return prefix + grouped(text.left(point)) + text.mid(point);
}

QString Formatters::compactAmount(const QString &prefix, double value)
{
    if (std::isnan(value))
        return prefix + QStringLiteral("NaN");
    const double magnitude = std::fabs(value);
    if (std::isinf(magnitude))
        return prefix + (value < 0 ? QStringLiteral("-") : QString()) + u'∞';
    QString text;
    if (magnitude >= 1'000'000)
        text = fixed(magnitude / 1'000'000, 1) + u'M';
    else if (magnitude >= 1'000)
        text = fixed(magnitude / 1'000, 1) + u'K';
    else
        text = fixed(magnitude, 0);
    // The sign follows what is shown: -0.4 is "0", not "-0".
    const bool negative = value < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return prefix + (negative ? QStringLiteral("-") : QString()) + text;
}
