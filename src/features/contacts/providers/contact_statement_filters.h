#pragma once

#include "features/contacts/data/contact_statement_filter_state.h"

#include <QHash>
#include <QObject>
#include <QString>

class AppScope;

// Each contact's statement filter, kept for the run: leaving a contact and opening it again
// finds its filter as it was. Every contact starts with the empty filter.
class ContactStatementFilters : public QObject
{
    Q_OBJECT

public:
    explicit ContactStatementFilters(AppScope &scope);

    const ContactStatementFilterState &filter(const QString &contactId) const;
    // Replaces the contact's whole filter; an equal one changes nothing.
    void setFilter(const QString &contactId, ContactStatementFilterState filter);

signals:
    void filterChanged(const QString &contactId);

private:
    QHash<QString, ContactStatementFilterState> m_filters;
};
