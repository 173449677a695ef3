#pragma once

#include "core/db/date_time.h"
#include "features/vouchers/data/voucher_item_input.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class SqlConnection;

// What the server is sent for a voucher's creation, with the references it names turned into the
// server's ids where they are known. A reference still holding a local id (or a server id that is
// not a whole number) is left for the push to resolve, so such a voucher is queued, never posted.
class VoucherPayload
{
public:
    struct Reference
    {
        nlohmann::ordered_json value;
        // The server id read as an integer: the server can take it as it stands.
        bool resolved = false;
    };
    // The server id as an integer when whole, else as text; the local id when there is none.
    static Reference reference(const std::optional<QString> &serverId, const QString &localId);
    static Reference account(SqlConnection &c, const QString &localId);
    static Reference contact(SqlConnection &c, const QString &localId);

    struct Built
    {
        nlohmann::ordered_json payload;
        // Every reference resolved: the creation may be posted at once.
        bool resolved = true;
    };

    // A drafted voucher: a journal voucher sends its lines, every other type one amount between
    // two accounts.
    static Built draft(SqlConnection &c, const QString &type, const DateTime &voucherDate,
                       const std::optional<QString> &description, const QString &idempotencyKey,
                       const std::optional<QString> &contactId, const std::vector<VoucherItemInput> &lines,
                       double debitTotal);
    // The sale's approved receipt voucher.
    static Built approved(SqlConnection &c, const DateTime &voucherDate, const QString &description,
                          const QString &idempotencyKey, const std::optional<QString> &contactId,
                          const std::vector<VoucherItemInput> &lines, double debitTotal);

    // The calendar date of the value's own fields, "2025-03-07".
    static std::string dateText(const DateTime &value);
};
