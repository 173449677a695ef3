#pragma once

#include "units_table.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;
class SearchText;

// The active units as a list shows them: still loading, failed with a text, or the rows (by
// name). It follows the table, and the search text when it is given one.
class UnitListProvider : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool loading = true;
        std::optional<QString> error;
        std::vector<Unit> units;
    };

    // Without a search text, every active unit: what pickers offer whatever a list searched.
    UnitListProvider(AppScope &scope, SearchText *search, QObject *parent = nullptr);
    ~UnitListProvider() override;

    const State &state() const { return m_state; }
    // Drops the rows and reads them anew.
    void refresh();

signals:
    void changed();

private:
    void start();

    AppScope &m_scope;
    SearchText *m_search;
    State m_state;
    std::unique_ptr<QueryWatch> m_watch;
};
