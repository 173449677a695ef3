#pragma once

#include <QCoroTask>
#include <QString>

class AppDatabase;

// Makes the lookup indexes on a file that reached its schema before they were part of it, the
// first time its holder reads by them. A failure is logged and never tried again by this holder:
// without the indexes the reads are slower, never wrong.
class LookupIndexes
{
public:
    explicit LookupIndexes(QString component) : m_component(std::move(component)) {}

    QCoro::Task<void> ensure(AppDatabase &database);

private:
    QString m_component;
    bool m_ensured = false;
};
