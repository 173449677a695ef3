#pragma once

#include "core/sync/sync_engine.h"

#include <QPointer>

// Holds one pause of the sync engine for as long as it lives: no push, pull or cycle starts
// until every holder is gone. An engine destroyed first is left alone.
class SyncPauseGuard
{
public:
    explicit SyncPauseGuard(SyncEngine &engine) : m_engine(&engine) { engine.pause(); }
    ~SyncPauseGuard()
    {
        if (m_engine)
            m_engine->resume();
    }
    SyncPauseGuard(const SyncPauseGuard &) = delete;
    SyncPauseGuard &operator=(const SyncPauseGuard &) = delete;

private:
    QPointer<SyncEngine> m_engine;
};
