#pragma once

#include "core/utils/current_error.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// A value a view shows, read on demand and held: idle until first read, then loading, a value,
// or the error its read ended with. invalidate() reads again and keeps the value shown until the
// new one is in (the same input, fresher figures); reset() reads again and shows loading at once
// (the input changed, so the old value no longer answers it). Of reads started one after
// another, only the newest is taken. Its owner may go while a read is under way: the read then
// ends unseen, and nothing of the owner is reached.
template <class T> class CachedValue
{
    struct State;

public:
    enum class Status {
        idle,
        // A read under way, no value shown.
        loading,
        // A value shown; loading() tells whether a fresher one is being read.
        ready,
        // The newest read failed; no value.
        error,
    };

    // One read, as its loader sees it: whether it is still the one whose result will be taken
    // (the newest, of a cache still there). A loader checks it after each wait before it asks
    // for more, or before it reaches its owner.
    class Run
    {
    public:
        bool current() const
        {
            const std::shared_ptr<State> state = m_state.lock();
            return state && !state->gone && state->run == m_number;
        }

    private:
        friend class CachedValue;
        Run(std::weak_ptr<State> state, quint64 number) : m_state(std::move(state)), m_number(number) {}
        std::weak_ptr<State> m_state;
        quint64 m_number;
    };

    // What a read throws is its error (the exception's message).
    using Loader = std::function<QCoro::Task<T>(Run)>;

    // onChanged is called when a read starts and when the newest one ends.
    CachedValue(Loader loader, std::function<void()> onChanged)
        : m_state(std::make_shared<State>(std::move(loader), std::move(onChanged)))
    {
    }
    ~CachedValue() { m_state->gone = true; }
    CachedValue(const CachedValue &) = delete;
    CachedValue &operator=(const CachedValue &) = delete;

    Status status() const
    {
        const State &s = *m_state;
        if (!s.started)
            return Status::idle;
        if (s.value)
            return Status::ready;
        if (s.loading)
            return Status::loading;
        return s.failed ? Status::error : Status::ready;
    }
    // A read is under way.
    bool loading() const { return m_state->loading; }
    const std::optional<T> &value() const { return m_state->value; }
    // The newest read's failure; empty unless status() is error.
    const QString &error() const { return m_state->error; }

    // Reads, unless a read was started already.
    void read()
    {
        if (!m_state->started)
            start(false);
    }
    void invalidate() { start(false); }
    void reset() { start(true); }

private:
    struct State
    {
        State(Loader loader, std::function<void()> onChanged)
            : loader(std::move(loader)), onChanged(std::move(onChanged))
        {
        }
        Loader loader;
        std::function<void()> onChanged;
        bool gone = false;
        bool started = false;
        bool loading = false;
        bool failed = false;
        std::optional<T> value;
        QString error;
        quint64 run = 0;
    };

    void start(bool dropValue)
    {
        // Held in locals: a receiver told of the start may let go of the cache.
        const std::shared_ptr<State> state = m_state;
        const quint64 number = ++state->run;
        state->started = true;
        state->loading = true;
        state->failed = false;
        state->error.clear();
        if (dropValue)
            state->value.reset();
        changed(state);
        if (state->gone)
            return;
        // The loader is handed to the read by value, so a lambda's captures live as long as it runs.
        (void)runRead(state, number, state->loader);
    }

    static void changed(std::shared_ptr<State> state)
    {
        // Held for the call: a receiver may let go of the cache.
        if (state->onChanged)
            state->onChanged();
    }

    static QCoro::Task<void> runRead(std::weak_ptr<State> weak, quint64 number, Loader loader)
    {
        std::optional<T> value;
        QString error;
        try {
            QCoro::Task<T> reading = loader(Run(weak, number));
            value.emplace(co_await reading);
        } catch (...) {
            error = currentError();
        }
        const std::shared_ptr<State> state = weak.lock();
        if (!state || state->gone || state->run != number)
            co_return; // overtaken, or the cache is gone
        state->loading = false;
        state->failed = !value;
        state->error = error;
        state->value = std::move(value);
        changed(state);
    }

    std::shared_ptr<State> m_state;
};
