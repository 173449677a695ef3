#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class SqlConnection;

// The names of the contacts a page of documents names (a list's suppliers, say), read on the
// worker in one query over the page's contacts.
class ContactNames
{
public:
    // Contact id to name; an id no contact has is left out.
    static QHash<QString, QString> byIds(SqlConnection &c, const QSet<QString> &ids);

    // The name for each row, in the rows' order: none for a row naming no contact (contactOf
    // gives none) or one no contact has.
    template <class Row, class ContactOf>
    static std::vector<std::optional<QString>> forRows(SqlConnection &c, const std::vector<Row> &rows,
                                                       ContactOf contactOf)
    {
        std::vector<std::optional<QString>> names(rows.size());
        QSet<QString> ids;
        for (const Row &row : rows)
            if (const std::optional<QString> id = contactOf(row))
                ids.insert(*id);
        if (ids.isEmpty())
            return names;
        const QHash<QString, QString> found = byIds(c, ids);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::optional<QString> id = contactOf(rows[i]);
            const auto it = id ? found.constFind(*id) : found.constEnd();
            if (it != found.constEnd())
                names[i] = *it;
        }
        return names;
    }
};
