#pragma once

#include <QObject>
#include <QString>

// The payable balances of suppliers as the views show them: invalidating a contact's balance
// tells every view showing it to compute it again.
class SupplierBalances : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void invalidate(const QString &contactId) { emit invalidated(contactId); }

signals:
    void invalidated(const QString &contactId);
};
