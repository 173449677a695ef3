#pragma once

#include "core/api/http_request.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>

class HttpClient;

// What a voucher change posted at once came back with. Nothing is thrown: a failure of the
// client is an answer too.
struct VoucherPostAnswer
{
    // A reply with a status below 300.
    bool accepted = false;
    // The reply's status; 0 when none came (offline, refused, timed out).
    int status = 0;
    // The reply's body as JSON (bounded); null when it was empty or not JSON.
    nlohmann::ordered_json body;
    // For the log: the reply's body as text, else the failure's message.
    QString error;
};

class VoucherPost
{
public:
    static QCoro::Task<VoucherPostAnswer> send(std::shared_ptr<HttpClient> client, HttpRequest request);
    // The body's "message" when the body is an object holding it as text, else fallback.
    static QString messageOf(const VoucherPostAnswer &answer, const QString &fallback);
};
