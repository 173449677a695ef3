#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// A contact as the detail screen shows it: read once per id and kept for the run until it is
// invalidated (the detail's Retry, and every save of the contact's form).
class ContactDetailCache : public QObject
{
    Q_OBJECT

public:
    explicit ContactDetailCache(AppScope &scope);

    // The kept contact, read on the first call; none when no contact has the id. Throws what the
    // read throws (nothing is kept then).
    QCoro::Task<std::optional<Contact>> get(QString id);
    void invalidate(const QString &id);

signals:
    // The id's contact must be read again.
    void invalidated(const QString &id);

private:
    AppScope &m_scope;
    QHash<QString, std::optional<Contact>> m_kept;
    quint64 m_generation = 0;
};
