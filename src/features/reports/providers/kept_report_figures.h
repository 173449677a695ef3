#pragma once

#include "core/utils/cached_value.h"
#include "features/reports/providers/kept_report_entry.h"

#include <functional>
#include <memory>
#include <utility>

// Figures a report computes or fetches when its screen first asks, and keeps: read again only
// when invalidated (refresh, retry) or reset (its filter changed). A drop forgets them, and a read
// still under way ends unseen, so figures of one sign-in never show under the next.
template <class T> class KeptReportFigures : public KeptReportEntry
{
public:
    using Value = CachedValue<T>;
    // Reads the figures for the filter of the moment it runs.
    using Loader = typename Value::Loader;

    explicit KeptReportFigures(Loader loader) : m_loader(std::move(loader)) { remake(); }

    typename Value::Status status() const { return m_value->status(); }
    bool loading() const { return m_value->loading(); }
    const std::optional<T> &value() const { return m_value->value(); }
    const QString &error() const { return m_value->error(); }

    // Reads unless read already.
    void read() { m_value->read(); }
    // Reads again, keeping the figures shown until the new ones are in.
    void invalidate() { m_value->invalidate(); }
    // Reads again from nothing: the question changed.
    void reset() { m_value->reset(); }

    void drop() override
    {
        remake();
        emit changed();
    }

private:
    void remake()
    {
        m_value = std::make_unique<Value>(m_loader, [this] { emit changed(); });
    }

    Loader m_loader;
    std::unique_ptr<Value> m_value;
};
