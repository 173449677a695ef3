#pragma once

#include "features/currency/data/currency_repository.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppScope;

// The base currency's symbol for a view that paints amounts: read from the scope's register at
// each call, so a register made again after a change of sign-in is the one read, and a change of
// the register's list calls `onChanged` (for the view to paint again).
class BaseSymbolWatch : public QObject
{
public:
    BaseSymbolWatch(AppScope &scope, std::function<void()> onChanged, QObject *parent = nullptr);

    QString symbol();

private:
    AppScope &m_scope;
    std::function<void()> m_onChanged;
    // Cleared when the register goes, so one made later at the same address is followed too.
    QPointer<CurrencyRepository> m_followed;
    QMetaObject::Connection m_connection;
};
