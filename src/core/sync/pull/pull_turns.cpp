/*
 * Serialises coroutines through m_busy and a queue. A call waits for go if another is running,
 * does its work, hands the turn to the front of the queue and then signals finished to the calls
 * that joined it.
 */
#include "core/sync/pull/pull_turns.h"

#include <QCoroSignal>

namespace {

// Queued, so the turn that ends unwinds before the next one starts on the event loop.
void emitLater(const std::shared_ptr<PullTurn> &turn, void (PullTurn::*signal)())
{
    QMetaObject::invokeMethod(
        turn.get(), [turn, signal] { emit(turn.get()->*signal)(); }, Qt::QueuedConnection);
}

} // namespace

QCoro::Task<bool> PullTurns::run(QString key, std::function<QCoro::Task<bool>()> work)
{
    for (const std::shared_ptr<PullTurn> &waiting : m_waiting) {
        if (waiting->key != key)
            continue;
        // Its own reference: the queue entry is popped while this call is suspended.
        const std::shared_ptr<PullTurn> joined = waiting;
        auto ended = qCoro(joined.get(), &PullTurn::finished);
        co_await ended;
        if (joined->error)
            std::rethrow_exception(joined->error);
        co_return joined->result;
    }

    const auto turn = std::make_shared<PullTurn>();
    turn->key = key;
    if (m_busy) {
        m_waiting.push_back(turn);
        auto called = qCoro(turn.get(), &PullTurn::go);
        co_await called;
    }
    m_busy = true;
    try {
        auto job = work();
        turn->result = co_await job;
    } catch (...) {
        turn->error = std::current_exception();
    }
    // m_busy stays true across a handover, so a call arriving before go is delivered queues
    // instead of starting.
    if (m_waiting.empty()) {
        m_busy = false;
    } else {
        emitLater(m_waiting.front(), &PullTurn::go);
        m_waiting.pop_front();
    }
    emitLater(turn, &PullTurn::finished);
    if (turn->error)
        std::rethrow_exception(turn->error);
    co_return turn->result;
}
