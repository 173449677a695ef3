#pragma once

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

// A task's result when it comes within a time limit, none when it does not. The task is not
// stopped at the limit (a coroutine cannot be): it runs on to its own end, and what it gives or
// throws then is dropped, so nothing reaches a waiter that has moved on. Whatever the task does
// inside (a rate-limit wait, a token renewal, a replay), the waiter waits no longer than the
// limit. Within the limit, what the task throws is thrown to the waiter.
class WithinLimit
{
public:
    template <class T> static QCoro::Task<std::optional<T>> of(QCoro::Task<T> task, std::chrono::milliseconds limit);

    // Tasks handed to of() that have not ended yet, in this process, the ones given up on
    // included: the event loop's owner waits for none before it tears down what they use.
    static int running() { return s_running; }

private:
    // The race between the task and the limit, shared by the waiter (who owns it) and the task's
    // runner (who only looks in while it is there): whichever comes first wakes the waiter, once.
    template <class T> struct Race
    {
        std::optional<T> result;
        std::exception_ptr failure;
        bool settled = false;
        bool woken = false;
        std::coroutine_handle<> waiter;

        void wake()
        {
            if (!waiter || woken)
                return;
            woken = true;
            waiter.resume();
        }
        // From the event loop, so the waiter never resumes inside the runner's own frame.
        static void wakeLater(std::weak_ptr<Race> race, std::chrono::milliseconds after)
        {
            QTimer::singleShot(after, [race = std::move(race)] {
                if (std::shared_ptr<Race> kept = race.lock())
                    kept->wake();
            });
        }
    };

    template <class T> struct Settled
    {
        std::shared_ptr<Race<T>> race;
        std::chrono::milliseconds limit;

        bool await_ready() const noexcept { return race->settled; }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            race->waiter = waiting;
            Race<T>::wakeLater(race, limit);
        }
        void await_resume() const noexcept {}
    };

    template <class T> static QCoro::Task<void> run(std::weak_ptr<Race<T>> waiting, QCoro::Task<T> task);

    inline static int s_running = 0;
};

template <class T> QCoro::Task<void> WithinLimit::run(std::weak_ptr<Race<T>> waiting, QCoro::Task<T> task)
{
    ++s_running;
    std::optional<T> result;
    std::exception_ptr failure;
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    --s_running;
    std::shared_ptr<Race<T>> race = waiting.lock();
    if (!race || race->woken)
        co_return; // the waiter gave up and went
    race->result = std::move(result);
    race->failure = failure;
    race->settled = true;
    Race<T>::wakeLater(race, std::chrono::milliseconds(0));
}

template <class T> QCoro::Task<std::optional<T>> WithinLimit::of(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    static_assert(!std::is_void_v<T>, "a task without a result has nothing to give within the limit");
    auto race = std::make_shared<Race<T>>();
    // Left to run on its own: it only reaches the race while the race is there.
    (void)run<T>(race, std::move(task));
    Settled<T> settledOrLate{race, limit};
    co_await settledOrLate;
    if (!race->settled)
        co_return std::nullopt;
    if (race->failure)
        std::rethrow_exception(race->failure);
    co_return std::move(race->result);
}
