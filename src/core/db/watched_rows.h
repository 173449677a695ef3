#pragma once

#include "core/db/list_status.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QueryWatch;

// The untyped half of a watched list: its state, its watch and the signal the screen follows.
class WatchedRowsBase : public QObject
{
    Q_OBJECT

public:
    using Status = ListStatus;

    ~WatchedRowsBase() override;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }

    // Drops what it holds and watches anew: loading, then a fresh result.
    void restart();

signals:
    void changed();

protected:
    explicit WatchedRowsBase(QObject *parent);

    // Starts the query; its answers come back through arrived and failed.
    virtual std::unique_ptr<QueryWatch> watch() = 0;
    virtual void clearRows() = 0;
    void arrived();
    void failed(const QString &error);

private:
    std::unique_ptr<QueryWatch> m_watch;
    Status m_status = Status::loading;
    QString m_error;
};

// One watched list of rows as a screen follows it: loading until the first result, then the rows
// or the error of the latest run. Destroying it stops the watch.
template <typename Row> class WatchedRows : public WatchedRowsBase
{
public:
    using Rows = std::function<void(const std::vector<Row> &)>;
    using Failure = std::function<void(const QString &)>;
    using Start = std::function<std::unique_ptr<QueryWatch>(Rows, Failure)>;

    explicit WatchedRows(Start start, QObject *parent = nullptr) : WatchedRowsBase(parent), m_start(std::move(start))
    {
        restart();
    }

    const std::vector<Row> &rows() const { return m_rows; }

protected:
    std::unique_ptr<QueryWatch> watch() override
    {
        // The watch answers on this thread only while it lives, and it lives no longer than this.
        return m_start(
            [this](const std::vector<Row> &rows) {
                m_rows = rows;
                arrived();
            },
            [this](const QString &error) {
                m_rows.clear();
                failed(error);
            });
    }
    void clearRows() override { m_rows.clear(); }

private:
    Start m_start;
    std::vector<Row> m_rows;
};
