#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class AppScope;

// The products chosen in the product filter of a contact's orders and purchases, per contact
// and kept for the run: both tabs of a contact narrow by the same choice, reopening the contact
// finds it still chosen, and another contact starts with none.
class ContactItemFilterState : public QObject
{
    Q_OBJECT

public:
    explicit ContactItemFilterState(AppScope &scope);

    // Empty: no filter.
    QStringList productIds(const QString &contactId) const { return m_chosen.value(contactId); }
    void setProductIds(const QString &contactId, QStringList productIds);

signals:
    void changed(const QString &contactId);

private:
    QHash<QString, QStringList> m_chosen;
};
