#include "features/vouchers/data/voucher_payload.h"

#include "core/db/sql_connection.h"
#include "core/sync/payload_resolver.h"
#include "core/utils/json_text.h"

using json = nlohmann::ordered_json;

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

// The stored server id of one row; sqlTable is one of this file's own names.
std::optional<QString> storedServerId(SqlConnection &c, const char *sqlTable, const QString &localId)
{
    const auto row =
        c.selectFirst(u"SELECT server_id FROM %1 WHERE id = ? LIMIT 1"_qs.arg(QLatin1String(sqlTable)), {localId});
    if (!row || isNull(row->value(u"server_id")))
        return std::nullopt;
    return sqlValueText(row->value(u"server_id"));
}

// The first line with an amount on that side.
const VoucherItemInput *firstDebit(const std::vector<VoucherItemInput> &lines)
{
    for (const VoucherItemInput &line : lines)
        if (line.debit > 0)
            return &line;
    return nullptr;
}

const VoucherItemInput *firstCredit(const std::vector<VoucherItemInput> &lines)
{
    for (const VoucherItemInput &line : lines)
        if (line.credit > 0)
            return &line;
    return nullptr;
}

// "account_id" and "contra_account_id" of a voucher sent as one amount: a receipt names the
// account it debits first, a payment or contra the account it credits. A side without a line is
// left out.
void addSides(SqlConnection &c, json &payload, bool &resolved, const QString &type,
              const std::vector<VoucherItemInput> &lines)
{
    const bool receipt = type == u"RV" || type == u"DN" || type == u"EV";
    const VoucherItemInput *first = receipt ? firstDebit(lines) : firstCredit(lines);
    const VoucherItemInput *contra = receipt ? firstCredit(lines) : firstDebit(lines);
    for (const auto &[key, line] : {std::pair{"account_id", first}, std::pair{"contra_account_id", contra}}) {
        if (!line)
            continue;
        VoucherPayload::Reference account = VoucherPayload::account(c, line->accountId);
        resolved = resolved && account.resolved;
        payload[key] = std::move(account.value);
    }
}

void addContact(SqlConnection &c, json &payload, bool &resolved, const std::optional<QString> &contactId)
{
    if (!contactId)
        return;
    VoucherPayload::Reference contact = VoucherPayload::contact(c, *contactId);
    resolved = resolved && contact.resolved;
    payload["contact_id"] = std::move(contact.value);
}

} // namespace

VoucherPayload::Reference VoucherPayload::reference(const std::optional<QString> &serverId, const QString &localId)
{
    if (!serverId || serverId->isEmpty())
        return {text(localId), false};
    json value = PayloadResolver::serverIdJson(*serverId);
    const bool whole = value.is_number_integer();
    return {std::move(value), whole};
}

VoucherPayload::Reference VoucherPayload::account(SqlConnection &c, const QString &localId)
{
    return reference(storedServerId(c, "accounts", localId), localId);
}

VoucherPayload::Reference VoucherPayload::contact(SqlConnection &c, const QString &localId)
{
    return reference(storedServerId(c, "contacts", localId), localId);
}

VoucherPayload::Built VoucherPayload::draft(SqlConnection &c, const QString &type, const DateTime &voucherDate,
                                            const std::optional<QString> &description, const QString &idempotencyKey,
                                            const std::optional<QString> &contactId,
                                            const std::vector<VoucherItemInput> &lines, double debitTotal)
{
    Built built;
    json &payload = built.payload;
    payload["type"] = text(type);
    payload["voucher_date"] = dateText(voucherDate);
    payload["description"] = textOrNull(description);
    payload["idempotency_key"] = text(idempotencyKey);
    addContact(c, payload, built.resolved, contactId);
    if (type != u"JV") {
        payload["amount"] = debitTotal;
        addSides(c, payload, built.resolved, type, lines);
        return built;
    }
    json items = json::array();
    for (const VoucherItemInput &line : lines) {
        Reference account = VoucherPayload::account(c, line.accountId);
        built.resolved = built.resolved && account.resolved;
        json item;
        item["account_id"] = std::move(account.value);
        item["debit"] = line.debit;
        item["credit"] = line.credit;
        item["description"] = textOrNull(line.description);
        if (line.costCenterId)
            item["cost_center_id"] = text(*line.costCenterId);
        items.push_back(std::move(item));
    }
    payload["items"] = std::move(items);
    return built;
}

VoucherPayload::Built VoucherPayload::approved(SqlConnection &c, const DateTime &voucherDate,
                                               const QString &description, const QString &idempotencyKey,
                                               const std::optional<QString> &contactId,
                                               const std::vector<VoucherItemInput> &lines, double debitTotal)
{
    Built built;
    json &payload = built.payload;
    payload["type"] = "RV";
    // Approved from the start, as it was booked here: sent without it, the server would keep a
    // draft and the pull would bring that draft back over postings that stay in the balances.
    payload["status"] = "approved";
    payload["voucher_date"] = dateText(voucherDate);
    payload["description"] = text(description);
    // The pull recognises the server's copy of this voucher by its key.
    payload["idempotency_key"] = text(idempotencyKey);
    payload["amount"] = debitTotal;
    addContact(c, payload, built.resolved, contactId);
    addSides(c, payload, built.resolved, u"RV"_qs, lines);
    return built;
}

std::string VoucherPayload::dateText(const DateTime &value)
{
    // toString writes the value's own fields, the date first.
    return value.toString().left(10).toStdString();
}
