#include "core/sync/sync_engine.h"

#include <QDebug>

SyncEngine::SyncEngine(QObject *parent) : QObject(parent) {}

void SyncEngine::requestFullSync()
{
    qInfo() << "SyncEngine: full sync requested (not built yet)";
}

void SyncEngine::startPeriodicSync()
{
    m_periodic = true;
    qInfo() << "SyncEngine: periodic sync started (not built yet)";
}

void SyncEngine::stopPeriodicSync()
{
    m_periodic = false;
    qInfo() << "SyncEngine: periodic sync stopped (not built yet)";
}
