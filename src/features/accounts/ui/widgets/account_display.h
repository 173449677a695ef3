#pragma once

#include "accounts_table.h"

#include <QColor>
#include <QString>

class QWidget;

// How the ledger's screens write an account: its name for the layout direction, its balance,
// the labels of its type and role.
namespace AccountDisplay {
// Two decimals, thousands separated by ",", a negative balance in brackets instead of a sign;
// no currency. 0 → "0.00", -1500 → "(1,500.00)", -0.004 → "(0.00)".
QString formatBalance(double balance);
// Green for zero or more, red below zero (a balance that rounds to 0.00 still shows red).
QColor balanceColor(double balance);

// The chart's name: the Arabic name in a right-to-left layout when there is one, else the
// name; the code when that leaves nothing but spaces.
QString chartName(const QWidget *context, const Account &account);
QString chartName(const Account &account, bool rtl);
// The detail's name: the Arabic name in a right-to-left layout whenever it is stored.
QString detailName(const QWidget *context, const Account &account);

// "Assets", "Liabilities", …; an unknown type is shown as stored.
QString typeLabel(const QWidget *context, const QString &type);
QColor typeColor(const QString &type);
// "Main Cash", "Bank Account", …; a role the screens do not offer is shown as stored.
QString roleLabel(const QWidget *context, const QString &role);
// The five type keys in the order the chips offer them.
const QStringList &typeKeys();
// The roles an account may be the default for, in the order the form offers them.
QStringList roleKeys();
} // namespace AccountDisplay
