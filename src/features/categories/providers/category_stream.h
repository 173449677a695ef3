#pragma once

#include "categories_table.h"
#include "core/db/watched_rows.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// One watched list of categories as a screen follows it (see WatchedRows).
class CategoryStream : public WatchedRows<Category>
{
public:
    using WatchedRows::WatchedRows;
    ~CategoryStream() override;

    // The active roots.
    static CategoryStream *roots(AppScope &scope, QObject *parent);
    // The active children of one category.
    static CategoryStream *children(AppScope &scope, QString parentId, QObject *parent);
    // Every active category, or those a non-empty search finds.
    static CategoryStream *list(AppScope &scope, std::optional<QString> search, QObject *parent);
};
