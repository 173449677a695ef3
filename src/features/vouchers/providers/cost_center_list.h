#pragma once

#include "cost_centers_table.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class QueryWatch;

// The active cost centres by code, then name, read again after every change of the table: still
// loading, failed with a text, or the rows. Whoever shows them owns it.
class ActiveCostCenterList : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool loading = true;
        std::optional<QString> error;
        std::vector<CostCenter> rows;
    };

    explicit ActiveCostCenterList(AppDatabase &database, QObject *parent = nullptr);
    ~ActiveCostCenterList() override;

    const State &state() const { return m_state; }

signals:
    void changed();

private:
    State m_state;
    std::unique_ptr<QueryWatch> m_watch;
};
