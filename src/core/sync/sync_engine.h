#pragma once

#include <QObject>

// Stands in for the synchronisation engine until it is built: the shell can already ask for a
// cycle and start or stop the change poll, and nothing is sent.
class SyncEngine : public QObject
{
    Q_OBJECT

public:
    explicit SyncEngine(QObject *parent = nullptr);

    // Asks for one full cycle; the caller does not wait for it.
    void requestFullSync();
    void startPeriodicSync();
    void stopPeriodicSync();
    bool isPeriodicSyncRunning() const { return m_periodic; }

private:
    bool m_periodic = false;
};
