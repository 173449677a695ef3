/*
 * Turns order ids and amounts into display text. The id functions cut eight characters from the
 * local id, from its end or, where there is no server id, from its start. The number functions
 * begin with the shortest decimal text of the double; shortAmount rounds that text digit by digit
 * through fixedHalfUp, so binary storage error does not decide a tie.
 */
#include "features/orders/data/order_text.h"

#include "orders_table.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr int referenceLength = 8;

// x written with `decimals` decimals, a tie rounded away from zero. The rounding works on the
// shortest decimal text of x, so 12.345 (stored as 12.3449999…) is the tie people see and gives
// 12.35.
QString fixedHalfUp(double x, int decimals)
{
    if (!std::isfinite(x))
        return QString::number(x);
    // The sign is dropped here and put back at the end, so the carry below handles only digits and
    // ties move away from zero on both sides.
    QString digits = QString::number(std::fabs(x), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = digits.indexOf(u'.');
    QString whole = dot < 0 ? digits : digits.left(dot);
    QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    bool roundUp = false;
    if (fraction.size() > decimals) {
        roundUp = fraction.at(decimals) >= u'5';
        fraction.truncate(decimals);
    }
    fraction = fraction.leftJustified(decimals, u'0');
    QString all = whole + fraction;
    // The carry runs through the digits without the point: 9.995 to two decimals is 999 with
    // round-up, becomes 000, gets a leading 1, and 1000 is cut as 10.00.
    if (roundUp) {
        qsizetype i = all.size() - 1;
        while (i >= 0 && all.at(i) == u'9') {
            all[i] = u'0';
            --i;
        }
        if (i < 0)
            all.prepend(u'1');
        else
            all[i] = QChar(all.at(i).unicode() + 1);
    }
    const qsizetype wholeLength = all.size() - decimals;
    QString text = all.left(wholeLength);
    if (decimals > 0)
        text += u'.' + all.mid(wholeLength);
    // A result of only zeros loses its minus: -0.001 to two decimals gives 0.00.
    const bool zero = all.count(u'0') == all.size();
    return x < 0 && !zero ? u'-' + text : text;
}

bool isWhole(double x)
{
    return std::isfinite(x) && std::floor(x) == x;
}

} // namespace

QString OrderText::reference(const QString &localId)
{
    return u'#' + referenceNumber(localId);
}

QString OrderText::referenceNumber(const QString &localId)
{
    return localId.right(referenceLength).toUpper();
}

QString OrderText::serverReference(const Order &order, bool upperCase)
{
    if (order.serverId && !order.serverId->isEmpty())
        return u'#' + *order.serverId;
    const QString head = order.id.left(referenceLength);
    return u'#' + (upperCase ? head.toUpper() : head);
}

QString OrderText::plainReal(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString OrderText::shortAmount(double value)
{
    // 1250 is 1.25 thousands and gives 1.3k. Negative amounts never reach this branch, so -1500
    // stays -1500.
    if (value >= 1000) {
        const double thousands = value / 1000;
        return fixedHalfUp(thousands, isWhole(thousands) ? 0 : 1) + u'k';
    }
    return fixedHalfUp(value, isWhole(value) ? 0 : 2);
}
