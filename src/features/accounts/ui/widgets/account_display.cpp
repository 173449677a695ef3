/*
 * Turns account data into the strings and colours that screens draw. Labels come from two tables
 * of key, English and Arabic text, which labelIn searches before leaving the choice of language to
 * ResponsiveContext. The functions share only constant data, so calls need no order. A key outside
 * the tables comes back unchanged and an unknown type gets grey, so unfamiliar data still shows.
 */
#include "features/accounts/ui/widgets/account_display.h"

#include "shared/extensions/context_helpers.h"

#include <cmath>

namespace {
struct Pair
{
    const char16_t *key;
    const char16_t *english;
    const char16_t *arabic;
};

// A new type needs a row here, an entry in typeKeys and a colour in typeColor, since the three are
// kept separately.
const Pair typeLabels[] = {
    {u"asset", u"Assets", u"الأصول"},        {u"liability", u"Liabilities", u"الالتزامات"},
    {u"equity", u"Equity", u"حقوق الملكية"}, {u"revenue", u"Revenue", u"الإيرادات"},
    {u"expense", u"Expenses", u"المصروفات"},
};

// Row order is also the order roleKeys returns, so moving a row reorders the choices built from
// it.
const Pair roleLabels[] = {
    {u"main_cash", u"Main Cash", u"الصندوق الرئيسي"}, {u"petty_cash", u"Petty Cash", u"صندوق المصروفات النثرية"},
    {u"bank", u"Bank Account", u"الحساب البنكي"},     {u"accounts_receivable", u"Accounts Receivable", u"ذمم العملاء"},
    {u"inventory", u"Inventory", u"المخزون"},         {u"accounts_payable", u"Accounts Payable", u"ذمم الموردين"},
    {u"capital", u"Capital", u"رأس المال"},           {u"sales_revenue", u"Sales Revenue", u"إيرادات المبيعات"},
};

template <size_t N> QString labelIn(const Pair (&table)[N], const QWidget *context, const QString &key)
{
    for (const Pair &pair : table)
        if (key == QStringView(pair.key))
            return ResponsiveContext::localized(context, QString::fromUtf16(pair.english),
                                                QString::fromUtf16(pair.arabic));
    return key;
}
} // namespace

QString AccountDisplay::formatBalance(double balance)
{
    const bool negative = balance < 0;
    // -0.0 is not below zero, so it is replaced by 0.0 here to keep its sign out of the text.
    const double magnitude = negative ? -balance : (balance == 0 ? 0.0 : balance);
    const QString fixed = QString::number(magnitude, 'f', 2);
    const qsizetype point = fixed.indexOf(u'.');
    const QString digits = fixed.left(point);
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype toCome = digits.size() - i;
        // toCome counts the digits still to write, this one included. 1234567.891 gives the digits
        // 1234567, with commas before 2 (six to come) and 5 (three to come), and so 1,234,567.89.
        if (i > 0 && toCome % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    const QString text = grouped + fixed.mid(point);
    return negative ? u'(' + text + u')' : text;
}

QColor AccountDisplay::balanceColor(double balance)
{
    return balance < 0 ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x38, 0x8E, 0x3C);
}

QString AccountDisplay::chartName(const QWidget *context, const Account &account)
{
    return chartName(account, ResponsiveContext::isRtl(context));
}

QString AccountDisplay::chartName(const Account &account, bool rtl)
{
    // A stored Arabic name that is blank leads to the code, not to account.name.
    const QString chosen = rtl && account.nameAr ? *account.nameAr : account.name;
    return chosen.trimmed().isEmpty() ? account.code : chosen;
}

QString AccountDisplay::detailName(const QWidget *context, const Account &account)
{
    // Unlike chartName there is no fallback to the code: a blank name is returned blank.
    return ResponsiveContext::isRtl(context) && account.nameAr ? *account.nameAr : account.name;
}

QString AccountDisplay::typeLabel(const QWidget *context, const QString &type)
{
    return labelIn(typeLabels, context, type);
}

QColor AccountDisplay::typeColor(const QString &type)
{
    if (type == u"asset")
        return QColor(0x21, 0x96, 0xF3);
    if (type == u"liability")
        return QColor(0xF4, 0x43, 0x36);
    if (type == u"equity")
        return QColor(0x9C, 0x27, 0xB0);
    if (type == u"revenue")
        return QColor(0x4C, 0xAF, 0x50);
    if (type == u"expense")
        return QColor(0xFF, 0x98, 0x00);
    return QColor(0x9E, 0x9E, 0x9E);
}

QString AccountDisplay::roleLabel(const QWidget *context, const QString &role)
{
    return labelIn(roleLabels, context, role);
}

QStringList AccountDisplay::roleKeys()
{
    QStringList keys;
    for (const Pair &pair : roleLabels)
        keys.append(QString::fromUtf16(pair.key));
    return keys;
}

const QStringList &AccountDisplay::typeKeys()
{
    static const QStringList keys{u"asset"_qs, u"liability"_qs, u"equity"_qs, u"revenue"_qs, u"expense"_qs};
    return keys;
}
