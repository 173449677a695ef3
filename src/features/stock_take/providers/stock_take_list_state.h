#pragma once

#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// The status the stock take list shows (a scope service, so it is still set when the user comes
// back to the list): none means every status.
class StockTakeListState : public QObject
{
    Q_OBJECT

public:
    explicit StockTakeListState(AppScope &scope);

    const std::optional<QString> &statusFilter() const { return m_status; }
    // An empty text counts as none.
    void setStatusFilter(std::optional<QString> status);

signals:
    void statusFilterChanged();

private:
    std::optional<QString> m_status;
};
