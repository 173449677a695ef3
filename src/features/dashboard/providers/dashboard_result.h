#pragma once

#include "core/utils/cached_value.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>

// One result of the dashboard as its views watch it: computed when first watched, then kept.
// While a view holds a watch, an invalidation computes it again with the value kept on show
// until the new one arrives, and a new selection computes it again showing loading; while none
// does, either only marks it, and the next watch computes it then. A result never computed stays
// so: invalidating it runs no query.
class DashboardResultBase : public QObject
{
    Q_OBJECT

public:
    // A view's hold on a result; letting go of it (or of the result) ends the hold.
    class Watch
    {
    public:
        Watch() = default;
        Watch(Watch &&other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}
        Watch &operator=(Watch &&other) noexcept
        {
            if (this != &other) {
                release();
                m_result = std::exchange(other.m_result, nullptr);
            }
            return *this;
        }
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;
        ~Watch() { release(); }

        void release();
        bool holds() const { return !m_result.isNull(); }

    private:
        friend class DashboardResultBase;
        explicit Watch(DashboardResultBase *result) : m_result(result) {}
        QPointer<DashboardResultBase> m_result;
    };

    using QObject::QObject;

    // Computes the result unless it is computed already and nothing changed since.
    [[nodiscard]] Watch watch();
    bool watched() const { return m_watchers > 0; }

    // The figures it was read from may have changed.
    void invalidate();
    // The selection it answers changed: the value shown no longer answers it.
    void reselect();

signals:
    // A computation started or the newest one ended.
    void changed();

protected:
    enum class Read { fresh, keepValue, dropValue };
    virtual bool everRead() const = 0;
    virtual void read(Read how) = 0;

private:
    enum class Pending { none, keepValue, dropValue };
    int m_watchers = 0;
    Pending m_pending = Pending::none;
};

template <class T> class DashboardResult : public DashboardResultBase
{
public:
    using Value = CachedValue<T>;
    using Status = typename Value::Status;
    using Run = typename Value::Run;
    using Loader = typename Value::Loader;

    explicit DashboardResult(Loader loader, QObject *parent = nullptr)
        : DashboardResultBase(parent), m_value(std::move(loader), [this] { emit changed(); })
    {
    }

    // idle before the first watch; loading with no value shown; ready with a value (loading()
    // tells whether a fresher one is being computed); error when the newest computation failed.
    Status status() const { return m_value.status(); }
    bool loading() const { return m_value.loading(); }
    const std::optional<T> &value() const { return m_value.value(); }
    // The failure's text; empty unless status() is error.
    const QString &error() const { return m_value.error(); }

protected:
    bool everRead() const override { return m_value.status() != Status::idle; }
    void read(Read how) override
    {
        switch (how) {
        case Read::fresh:
            m_value.read();
            break;
        case Read::keepValue:
            m_value.invalidate();
            break;
        case Read::dropValue:
            m_value.reset();
            break;
        }
    }

private:
    Value m_value;
};
