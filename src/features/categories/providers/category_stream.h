#pragma once

#include "categories_table.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// One watched list of categories as a screen follows it: loading until the first result, then
// the rows or the error of the latest run. Destroying it stops the watch.
class CategoryStream : public QObject
{
    Q_OBJECT

public:
    enum class Status { loading, error, rows };
    using Rows = std::function<void(const std::vector<Category> &)>;
    using Failure = std::function<void(const QString &)>;
    using Start = std::function<std::unique_ptr<QueryWatch>(Rows, Failure)>;

    explicit CategoryStream(Start start, QObject *parent = nullptr);
    ~CategoryStream() override;

    // The active roots.
    static CategoryStream *roots(AppScope &scope, QObject *parent);
    // The active children of one category.
    static CategoryStream *children(AppScope &scope, QString parentId, QObject *parent);
    // Every active category, or those a non-empty search finds.
    static CategoryStream *list(AppScope &scope, std::optional<QString> search, QObject *parent);

    Status status() const { return m_status; }
    const std::vector<Category> &rows() const { return m_rows; }
    const QString &error() const { return m_error; }

    // Drops what it holds and watches anew: loading, then a fresh result.
    void restart();

signals:
    void changed();

private:
    Start m_start;
    std::unique_ptr<QueryWatch> m_watch;
    Status m_status = Status::loading;
    std::vector<Category> m_rows;
    QString m_error;
};
