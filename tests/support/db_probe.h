#pragma once

#include "core/db/app_database.h"
#include "test_scope.h"

#include <QSet>
#include <QStringList>

#include <vector>

// Plain SQL against a test database, waited for, and a watch on what it announces.

inline void execute(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    await(db.rawExecute(sql, std::move(args)));
}

inline qint64 count(AppDatabase &db, const QString &table, const QString &where = u"1"_qs, SqlArgs args = {})
{
    return await(db.rawSelect(u"SELECT COUNT(*) AS n FROM "_qs + table + u" WHERE "_qs + where, std::move(args)))[0]
        .integer(u"n");
}

// The first column of every row, as text.
inline QStringList texts(AppDatabase &db, const QString &sql, SqlArgs args = {})
{
    QStringList out;
    for (const SqlRow &row : await(db.rawSelect(sql, std::move(args))))
        out << sqlValueText(row.at(0));
    return out;
}

// The table sets announced to the query streams while it lives: each announcement, and all of
// them together.
struct Announcements
{
    explicit Announcements(AppDatabase &db)
        : connection(QObject::connect(&db, &AppDatabase::tablesChanged, &db, [this](const QSet<QString> &t) {
              seen.push_back(t);
              tables.unite(t);
          }))
    {
    }
    ~Announcements() { QObject::disconnect(connection); }
    Announcements(const Announcements &) = delete;
    Announcements &operator=(const Announcements &) = delete;

    QMetaObject::Connection connection;
    std::vector<QSet<QString>> seen;
    QSet<QString> tables;
};
