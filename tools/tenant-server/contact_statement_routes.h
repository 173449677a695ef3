#pragma once

#include "server_reply.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

class PushStore;

// A contact's statement as the tenant reports it, below "/api/v1":
//   "/contacts/<id>/statement"  GET  {"data": {"entries", "opening_balance", "closing_balance",
//                                     "total_owed", "total_paid"}}
// One entry per counted voucher (`countsInStatements`) naming the contact, dated within "from" and "to"
// (yyyy-MM-dd, both optional), oldest first: its effect ("invoice", "payment" or "refund") and
// effect amount, and the balance owed after it; what came before "from" is the opening balance.
// 404 for an id no contact has. Tests make it slow, failing or malformed with a ScriptedReply
// on the same path.
class ContactStatementRoutes
{
public:
    // The answer, or nothing when the path is not a contact's statement.
    static std::optional<ServerReply> answer(const QByteArray &method, const QString &path, const QString &query,
                                             const PushStore &store);

    // "/api/v1/contacts/<id>/statement", the path a scripted reply names.
    static QString scriptPath(const QString &contactId);

    // Whether a stored voucher counts in a contact's or an account's statement: approved or
    // posted, and neither a reversal's mirror nor the voucher it reversed. The pair books nothing
    // together, and the mirror alone would book the original's lines backwards, as the device's
    // own statements agree.
    static bool countsInStatements(const nlohmann::ordered_json &voucher);
};
