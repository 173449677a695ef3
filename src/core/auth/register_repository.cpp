/*
 * Sends registrations and subdomain checks to the central service and turns each outcome into a
 * result. For a registration, isRegistrationReply() judges the reply and failureMessage() picks
 * the text for an HttpError. For a subdomain, availabilityOf() reads the reply, and a 404 leads on
 * to a direct request to the tenant host. The JSON helpers test the type of a value before using
 * it, so an unexpected shape ends in a default answer and not in an exception.
 */
#include "core/auth/register_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/api/tenant_http_client.h"
#include "core/app_scope.h"
#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

using json = nlohmann::ordered_json;

namespace {

const QString noConnection = QStringLiteral("No internet connection");
const QString registrationFailed = QStringLiteral("Registration failed");
const QString unexpectedError = QStringLiteral("An unexpected error occurred");

// A successful reply may carry {"data": {"domain": "<host>"}}; anything else in those places
// means the server answered something other than what it promised.
bool isRegistrationReply(const std::optional<json> &body)
{
    if (!body || !body->is_object())
        return false;
    // A missing or null member passes, so {} and {"data": null} are accepted, while {"data": []}
    // and {"data": {"domain": 5}} are not.
    const auto data = body->find("data");
    if (data == body->end() || data->is_null())
        return true;
    if (!data->is_object())
        return false;
    const auto domain = data->find("domain");
    return domain == data->end() || domain->is_null() || domain->is_string();
}

// Tries the sources in a fixed order: a lost connection, then "errors", then "message", then the
// general text. Once "errors" is an object it decides alone; an empty or malformed one gives the
// general text even if "message" is present.
QString failureMessage(const HttpError &error)
{
    if (error.kind() == HttpError::Kind::connectionError)
        return noConnection;
    const std::optional<json> body = error.response() ? error.response()->json() : std::nullopt;
    if (!body || !body->is_object())
        return registrationFailed;
    // Field errors come first: the first field's first complaint is the one the user sees.
    if (const auto errors = body->find("errors"); errors != body->end() && errors->is_object()) {
        if (errors->empty())
            return registrationFailed;
        // begin() needs the emptiness test above. The ordered JSON type keeps the reply's own
        // member order, so {"errors": {"name": ["Too short", "Invalid"], "email": ["In use"]}}
        // gives "Too short".
        const json &first = errors->begin().value();
        if (!first.is_array() || first.empty() || first.front().is_null())
            return registrationFailed;
        return jsonText(first.front());
    }
    if (const auto message = body->find("message"); message != body->end() && message->is_string())
        return jsonText(*message);
    return registrationFailed;
}

// Only a real JSON boolean counts; 1 or "true" reads as absent, and the caller moves on to its
// next candidate.
std::optional<bool> booleanMember(const json &object, const char *name)
{
    const auto member = object.find(name);
    if (member == object.end() || !member->is_boolean())
        return std::nullopt;
    return member->get<bool>();
}

// The first boolean found wins: "available" at the top, "available" inside "data", then "taken"
// and "exists" at the top, both inverted. So {"taken": true} gives false, and {"available": true,
// "taken": true} gives true.
std::optional<bool> availabilityOf(const std::optional<json> &body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    if (const std::optional<bool> available = booleanMember(*body, "available"))
        return available;
    if (const auto data = body->find("data"); data != body->end() && data->is_object()) {
        if (const std::optional<bool> available = booleanMember(*data, "available"))
            return available;
    }
    if (const std::optional<bool> taken = booleanMember(*body, "taken"))
        return !*taken;
    if (const std::optional<bool> exists = booleanMember(*body, "exists"))
        return !*exists;
    return std::nullopt;
}

} // namespace

RegisterRepository::RegisterRepository(AppScope &scope, Options options) : m_scope(scope), m_options(std::move(options))
{
}

QCoro::Task<RegisterResult> RegisterRepository::registerTenant(QString companyName, QString email, QString name,
                                                               QString password, QString subdomain)
{
    try {
        // toStdString() yields UTF-8, the encoding the JSON library expects when the body is
        // serialised.
        const json body{{"company_name", companyName.toStdString()},
                        {"subdomain", subdomain.toStdString()},
                        {"name", name.toStdString()},
                        {"email", email.toStdString()},
                        {"password", password.toStdString()}};
        // The local shared pointer keeps the client alive while the request is suspended, whatever
        // the scope does with its own.
        std::shared_ptr<HttpClient> client = m_scope.centralHttpClient();
        QCoro::Task<HttpResponse> sent = client->post(QStringLiteral("/register"), body);
        const HttpResponse response = co_await sent;
        co_return isRegistrationReply(response.json()) ? RegisterResult::success()
                                                       : RegisterResult::error(unexpectedError);
    } catch (const HttpError &error) {
        co_return RegisterResult::error(failureMessage(error));
    } catch (...) {
        co_return RegisterResult::error(unexpectedError);
    }
}

QCoro::Task<std::optional<bool>> RegisterRepository::checkSubdomain(QString subdomain)
{
    // C++ does not allow co_await inside a catch handler, so the handler only notes the status and
    // the fallback is awaited after it.
    int failedStatus = 0;
    try {
        std::shared_ptr<HttpClient> client = m_scope.centralHttpClient();
        QCoro::Task<HttpResponse> sent =
            client->post(QStringLiteral("/check-subdomain"), json{{"subdomain", subdomain.toStdString()}});
        const HttpResponse response = co_await sent;
        co_return availabilityOf(response.json());
    } catch (const HttpError &error) {
        failedStatus = error.statusCode();
    } catch (...) {
        co_return std::nullopt;
    }
    // A 422 means the service refused the name, which counts as not free.
    if (failedStatus == 422)
        co_return false;
    if (failedStatus == 404) {
        // A central service without the check: ask the tenant host itself.
        QCoro::Task<std::optional<bool>> fallback = checkSubdomainFallback(subdomain);
        co_return co_await fallback;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> RegisterRepository::checkSubdomainFallback(QString subdomain)
{
    try {
        const QString domain = m_options.fallbackBaseDomain.value_or(m_scope.baseDomain());
        HttpClientOptions options;
        options.baseUrl = Endpoints::tenantBase(subdomain + u'.' + domain);
        options.connectTimeout = m_options.fallbackTimeout;
        options.receiveTimeout = m_options.fallbackTimeout;
        // Computed from both timeouts, so they must be set before this call.
        options.deadline =
            TenantHttpClient::shortCallDeadline(m_scope.httpTiming(), options.connectTimeout, options.receiveTimeout);
        options.network = &m_scope.networkAccessManager();
        auto client = std::make_shared<HttpClient>(std::move(options));
        QCoro::Task<HttpResponse> sent = client->get(QStringLiteral("/config"));
        const HttpResponse response = co_await sent;
        // Some tenant answers there: the name is in use.
        co_return response.status != 200;
    } catch (const HttpError &error) {
        // No tenant at that host reads as free. This runs only after the central service has
        // answered 404, so the network was working a moment earlier. Another status, such as 500,
        // settles nothing.
        if (error.statusCode() == 404 || error.kind() == HttpError::Kind::connectionError)
            co_return true;
        co_return std::nullopt;
    } catch (...) {
        co_return std::nullopt;
    }
}
