#pragma once

#include <QObject>

#include <memory>
#include <optional>

class AppScope;
class QueryWatch;

// The number of outgoing changes still to be sent (pending or failed with retries left), read
// from the queue now and again after every change of it. None while the first count is read or
// after a count failed.
class PendingSyncCount : public QObject
{
    Q_OBJECT

public:
    explicit PendingSyncCount(AppScope &scope, QObject *parent = nullptr);
    ~PendingSyncCount() override;

    const std::optional<int> &count() const { return m_count; }
    bool isLoading() const { return !m_count && !m_failed; }
    bool hasFailed() const { return m_failed; }

signals:
    void changed();

private:
    std::unique_ptr<QueryWatch> m_watch;
    std::optional<int> m_count;
    bool m_failed = false;
};
