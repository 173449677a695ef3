#pragma once

#include <QCoroTask>

class AppDatabase;

// Repairs the local tables before each start of the change poll: legacy purchase vouchers no
// queued change refers to, line items whose document is gone, lines stored twice, sales stored
// twice under one server id, and products stored twice under one server id (merged into the
// most recently updated one, after which a unique index keeps product server ids unique).
class DataIntegritySweep
{
public:
    // Never fails: every failure is logged, and a failing step leaves the next ones to run.
    static QCoro::Task<void> run(AppDatabase &db);
};
