#pragma once

#include "core/utils/cached_value.h"
#include "features/stock/data/stock_summary.h"

#include <QObject>
#include <QString>

class AppScope;

// The stock list's summary figures (a scope service): read on first use, then read again when the
// threshold changes or a committed write touches the tables they are read from, the figures
// shown staying until the new ones arrive. A read that a newer one overtook is dropped.
class StockSummaryState : public QObject
{
    Q_OBJECT

public:
    enum class Status { idle, loading, error, ready };

    explicit StockSummaryState(AppScope &scope);

    Status status() const;
    const StockSummary &summary() const;
    const QString &error() const { return m_figures.error(); }

    // Starts the first read, if none was made yet.
    void ensureLoaded();
    // Reads the figures again; the figures shown stay until the new ones arrive.
    void invalidate();

signals:
    void changed();

private:
    CachedValue<StockSummary> m_figures;
};
