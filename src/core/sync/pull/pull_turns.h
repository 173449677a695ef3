#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <memory>

// One pull waiting for, or holding, its turn.
class PullTurn : public QObject
{
    Q_OBJECT

public:
    QString key;
    bool result = false;
    std::exception_ptr error;

signals:
    // Its turn has come.
    void go();
    // It has ended; the calls that joined it take its outcome.
    void finished();
};

// One pause of a pull: ends when its time is up, or at once when the pull is stopped.
class PullPause : public QObject
{
    Q_OBJECT

signals:
    void over();
};

// Runs the pulls of one service one after another: two pulls writing the same tables at once
// would insert records twice and empty the id maps under each other. A pull asked while another
// runs waits its turn; one asked while a pull of the same key already waits joins it and shares
// its outcome, so a burst of events for one entity costs one pull.
class PullTurns
{
public:
    // Runs work in its turn and gives its result, or throws what it threw.
    QCoro::Task<bool> run(QString key, std::function<QCoro::Task<bool>()> work);
    bool isBusy() const { return m_busy; }
    // Pulls waiting for their turn (joined calls not counted).
    std::size_t waiting() const { return m_waiting.size(); }

private:
    bool m_busy = false;
    std::deque<std::shared_ptr<PullTurn>> m_waiting;
};
