#pragma once

#include "features/reports/providers/kept_report_entry.h"

#include <utility>

// One plain value a report keeps (a picked date, a chosen tab), starting at its first value.
template <class T> class KeptReportValue : public KeptReportEntry
{
public:
    explicit KeptReportValue(T first = T{}) : m_first(first), m_value(std::move(first)) {}

    const T &value() const { return m_value; }
    // An equal value changes nothing.
    void set(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        emit changed();
    }
    void drop() override
    {
        m_value = m_first;
        emit changed();
    }

private:
    T m_first;
    T m_value;
};
