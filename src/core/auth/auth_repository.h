#pragma once

#include "core/auth/login_result.h"

#include <QCoroTask>
#include <QString>

class AppScope;

// The sign-in: turns what the user typed into a tenant host, gets a token from it, stores the
// sign-in and loads the user's profile.
class AuthRepository
{
public:
    static inline const QString invalidHostMessage =
        QStringLiteral("Check your tenant domain: use letters, digits, hyphens and dots only.");
    static inline const QString noConnectionMessage = QStringLiteral("No internet connection");
    static inline const QString invalidCredentialsMessage = QStringLiteral("Invalid credentials");
    static inline const QString serverNotFoundMessage = QStringLiteral("Server not found. Check your tenant domain.");
    static inline const QString loginFailedMessage = QStringLiteral("Login failed");
    static inline const QString unexpectedErrorMessage = QStringLiteral("An unexpected error occurred");

    explicit AuthRepository(AppScope &scope);

    // Never throws. A host that is not a plain host name fails before anything is sent, and
    // any failure before the sign-in is stored leaves nothing stored; once it is stored, a
    // profile that cannot be read does not fail the sign-in.
    QCoro::Task<LoginResult> login(QString emailOrUsername, QString password, QString tenantDomain);

    // The host a typed tenant name stands for: trimmed and lower-cased; a name without a dot
    // goes under the service's base domain.
    static QString normalizeDomain(const QString &typed, const QString &baseDomain);

private:
    QCoro::Task<void> loadProfile(QString host, QString token);

    AppScope &m_scope;
};
