/*
 * Looks up the names of many contacts at once, turning a set of ids into a hash from id to name.
 */
#include "features/contacts/data/contact_names.h"

#include "contacts_table.h"
#include "core/db/sql_connection.h"
#include "core/utils/json_text.h"

#include <QStringList>

QHash<QString, QString> ContactNames::byIds(SqlConnection &c, const QSet<QString> &ids)
{
    QHash<QString, QString> found;
    if (ids.isEmpty())
        return found;
    // The ids are bound as one JSON array to a single placeholder, so the SQL stays the same
    // however many there are.
    c.forEachRow(QStringLiteral("SELECT id, name FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                     .arg(ContactsTable::sqlName()),
                 {jsonTextArray(QStringList(ids.begin(), ids.end()))},
                 [&found](const SqlRow &row) { found.insert(row.text(u"id"), row.text(u"name")); });
    return found;
}
