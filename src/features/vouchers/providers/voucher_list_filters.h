#pragma once

#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// The voucher list's search text and its type and status filters (none is all), kept for the
// process: the list opens again with the last ones chosen.
class VoucherListFilters : public QObject
{
    Q_OBJECT

public:
    explicit VoucherListFilters(AppScope &) {}

    const QString &search() const { return m_search; }
    const std::optional<QString> &type() const { return m_type; }
    const std::optional<QString> &status() const { return m_status; }

    void setSearch(const QString &text) { change(m_search, text); }
    void setType(std::optional<QString> type) { change(m_type, std::move(type)); }
    void setStatus(std::optional<QString> status) { change(m_status, std::move(status)); }

signals:
    void changed();

private:
    template <class T> void change(T &field, T value)
    {
        if (field == value)
            return;
        field = std::move(value);
        emit changed();
    }

    QString m_search;
    std::optional<QString> m_type;
    std::optional<QString> m_status;
};
