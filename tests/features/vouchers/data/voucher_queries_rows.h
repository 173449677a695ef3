#pragma once

#include "core/db/app_database.h"
#include "test_scope.h"

#include "vouchers_table.h"

#include <optional>

namespace VoucherQueriesRows {

// A voucher without lines, created (and dated) `minute` minutes into a fixed day: the lists
// give the last created first.
inline void store(TestScope &scope, const QString &id, const QString &number, const QString &type,
                  const QString &status, int minute, std::optional<QString> reversedBy = {})
{
    const DateTime at = DateTime::fromUnixSeconds(1'780'000'000 + minute * 60);
    VouchersCompanion row = VouchersCompanion::insert(id, number, type, at);
    row.status = status;
    row.createdAt = at;
    if (reversedBy) {
        row.reversedByVoucherId = reversedBy;
        row.reversedAt = at;
    }
    await(scope.database().insert(row));
}

} // namespace VoucherQueriesRows
