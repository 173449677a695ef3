#pragma once

#include <QDate>
#include <QObject>

#include <optional>

class AppScope;

// The statement's period, whole days from start to end; none is all time. One value for the
// whole run: a period chosen on one account's statement also filters the next one's.
class AccountStatementDateRange : public QObject
{
    Q_OBJECT

public:
    struct Range
    {
        QDate start;
        QDate end;
        bool operator==(const Range &) const = default;
    };

    explicit AccountStatementDateRange(AppScope &) {}

    const std::optional<Range> &range() const { return m_range; }
    void setRange(std::optional<Range> range)
    {
        if (range == m_range)
            return;
        m_range = range;
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<Range> m_range;
};
