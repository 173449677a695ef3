#pragma once

#include "unit_conversions_table.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The conversions a list shows (none awaiting deletion): still loading, failed with a text, or
// the rows by from-unit. It follows the table.
class UnitConversionListProvider : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool loading = true;
        std::optional<QString> error;
        std::vector<UnitConversion> conversions;
    };

    explicit UnitConversionListProvider(AppScope &scope, QObject *parent = nullptr);
    ~UnitConversionListProvider() override;

    const State &state() const { return m_state; }
    // Drops the rows and reads them anew.
    void refresh();

signals:
    void changed();

private:
    void start();

    AppScope &m_scope;
    State m_state;
    std::unique_ptr<QueryWatch> m_watch;
};
