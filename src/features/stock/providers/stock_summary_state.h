#pragma once

#include "features/stock/data/stock_summary.h"

#include <QObject>
#include <QString>

class AppScope;

// The stock list's summary figures (a scope service): read on first use, then held until the
// threshold changes or a caller invalidates them (after an adjustment); other changes of stock
// do not refresh them by themselves. A read that a newer one overtook is dropped.
class StockSummaryState : public QObject
{
    Q_OBJECT

public:
    enum class Status { idle, loading, error, ready };

    explicit StockSummaryState(AppScope &scope);

    Status status() const { return m_status; }
    const StockSummary &summary() const { return m_summary; }
    const QString &error() const { return m_error; }

    // Starts the first read, if none was made yet.
    void ensureLoaded();
    // Reads the figures again.
    void invalidate();

signals:
    void changed();

private:
    void read();

    AppScope &m_scope;
    Status m_status = Status::idle;
    StockSummary m_summary;
    QString m_error;
    quint64 m_generation = 0;
};
