#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

class AppDatabase;

// Fills an id map from its local table: every row with a server id, server id to id.
class PullIdMapsLoader
{
public:
    // Adds or replaces an entry for every such row; entries of other rows stay.
    static QCoro::Task<void> refresh(AppDatabase &db, QString table, QHash<QString, QString> &map);
    // Only when the map is empty: a reader of another entity's map.
    static QCoro::Task<void> fillIfEmpty(AppDatabase &db, QString table, QHash<QString, QString> &map);
};
