#pragma once

#include <QCoroTask>

class AppDatabase;

// Repairs the local tables before each start of the change poll: legacy purchase vouchers no
// queued change refers to, line items whose document is gone, sets of lines written twice, and
// sales and products stored twice under one server id (folded into one record, with everything
// that named the other copy moved to it; their unique indexes then keep their server ids
// unique). Screens may be open meanwhile: every table a step changes is announced.
class DataIntegritySweep
{
public:
    // Never fails: every failure is logged, and a failing step leaves the next ones to run.
    static QCoro::Task<void> run(AppDatabase &db);
};
