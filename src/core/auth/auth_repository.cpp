/*
 * Carries a sign-in from the typed fields to a stored token and a loaded profile. login() first
 * normalizes and checks the host, then asks the tenant resolver for a token and hands it to the
 * auth notifier, and only after that fetches the profile. Failures up to the storing of the token
 * become a result with a message for the user, chosen by messageFor() for HTTP errors, while
 * profile failures are only logged.
 */
#include "core/auth/auth_repository.h"

#include "core/api/host_names.h"
#include "core/api/http_error.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/tenant_resolver.h"

#include <QDebug>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// The server's own words when it gave some: a "message" text in a JSON object, or a short plain
// body (an HTML error page is not worth showing).
QString extractErrorMessage(const HttpError &error, const QString &fallback)
{
    // Without a reply there is no body to quote.
    if (!error.response())
        return fallback;
    const QByteArray &body = error.response()->body;
    if (const std::optional<json> decoded = error.response()->json()) {
        if (decoded->is_object()) {
            const auto message = decoded->find("message");
            if (message != decoded->end() && message->is_string() && !message->get_ref<const std::string &>().empty())
                return QString::fromStdString(message->get<std::string>());
            return fallback;
        }
        // A JSON string goes on to the plain-text rule below, which shows the raw body with its
        // quotes; a number, list or other JSON value gives the fallback.
        if (!decoded->is_string())
            return fallback;
    }
    // A body that is not JSON also lands here. Up to 99 UTF-16 units are shown; an empty text or
    // one of 100 or more gives the fallback.
    const QString text = QString::fromUtf8(body);
    if (!text.isEmpty() && text.size() < 100)
        return text;
    return fallback;
}

QString messageFor(const HttpError &error)
{
    // Failures to connect are settled by kind first, so their message does not depend on a reply
    // being there.
    switch (error.kind()) {
    case HttpError::Kind::connectionError:
    case HttpError::Kind::connectionTimeout:
        return AuthRepository::noConnectionMessage;
    default:
        break;
    }
    if (error.response()) {
        const int status = error.statusCode();
        // Both statuses prefer the server's own text, so a 422 that explains a rejected field
        // shows that explanation instead of the general credentials message.
        if (status == 401 || status == 422)
            return extractErrorMessage(error, AuthRepository::invalidCredentialsMessage);
        if (status == 404)
            return AuthRepository::serverNotFoundMessage;
    }
    return extractErrorMessage(error, AuthRepository::loginFailedMessage);
}

} // namespace

AuthRepository::AuthRepository(AppScope &scope) : m_scope(scope) {}

QString AuthRepository::normalizeDomain(const QString &typed, const QString &baseDomain)
{
    // With the base domain example.com, " Shop " becomes "shop.example.com", while
    // "shop.example.org" has a dot and stays as typed. An empty field becomes ".example.com";
    // nothing is checked here, which is why login() tests the result before using it.
    const QString host = typed.trimmed().toLower();
    if (host.contains(u'.'))
        return host;
    return host + u'.' + baseDomain;
}

QCoro::Task<LoginResult> AuthRepository::login(QString emailOrUsername, QString password, QString tenantDomain)
{
    AppScope &scope = m_scope;
    const QString host = normalizeDomain(tenantDomain, scope.baseDomain());
    // Checked before anything goes out: a scheme, a path or user info typed into the field would
    // otherwise send the password somewhere else than a tenant's API.
    if (!HostNames::isValidTenantHost(host, scope.baseDomain())) {
        qWarning().noquote() << u"AuthRepository: refused a tenant host that is not a plain host name"_qs;
        co_return LoginResult::error(invalidHostMessage);
    }
    qInfo().noquote() << u"AuthRepository: logging in to "_qs + host + u" with email="_qs + emailOrUsername;

    QString token;
    // Storing the sign-in is inside the try too: a token that setAuth() refuses as too long ends
    // in the second handler, with the unexpected-error message.
    try {
        QCoro::Task<QString> asked = scope.tenantResolver().tenantLogin(host, emailOrUsername, password);
        token = co_await asked;
        QCoro::Task<void> stored = scope.authNotifier().setAuth(host, token);
        co_await stored;
    } catch (const HttpError &error) {
        qWarning().noquote() << u"AuthRepository: login failed with "_qs +
                                    QString::fromLatin1(HttpError::kindName(error.kind())) + u", status "_qs +
                                    (error.response() ? QString::number(error.statusCode()) : u"null"_qs);
        co_return LoginResult::error(messageFor(error));
    } catch (const std::exception &error) {
        qWarning().noquote() << u"AuthRepository.login error: "_qs + QString::fromUtf8(error.what());
        co_return LoginResult::error(unexpectedErrorMessage);
    }

    // Signed in from here on; the profile is a bonus the next sync reads again.
    QCoro::Task<void> profile = loadProfile(host, token);
    // Waited for, so the caller gets its result only once the profile has been set or given up;
    // loadProfile() catches standard exceptions itself, so they cannot undo the success.
    co_await profile;
    co_return LoginResult::ok();
}

QCoro::Task<void> AuthRepository::loadProfile(QString host, QString token)
{
    AppScope &scope = m_scope;
    try {
        QCoro::Task<std::optional<json>> fetched = scope.tenantResolver().fetchProfile(host, token);
        const std::optional<json> profile = co_await fetched;
        // No profile is not an error: the one held so far is left as it is.
        if (!profile)
            co_return;
        QCoro::Task<void> set = scope.currentUserProfile().setFromApiResponse(*profile);
        co_await set;
    } catch (const std::exception &error) {
        qWarning().noquote() << u"AuthRepository: profile fetch after login failed: "_qs +
                                    QString::fromUtf8(error.what());
    }
}
