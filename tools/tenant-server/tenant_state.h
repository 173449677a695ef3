#pragma once

#include "change_log.h"
#include "push_store.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

// What the loopback server knows, in memory: tenants with their users, roles, live tokens and
// the changes their devices pushed.
struct ServerRole
{
    qint64 id = 0;
    QString name;
    QStringList modules;
    int status = 1;
    // UTC; unset counts as before any time a pull asks from.
    QDateTime updatedAt;
};

struct ServerUser
{
    qint64 id = 0;
    QString firstName;
    QString lastName;
    QString email;
    QString password;
    std::optional<QString> phone;
    qint64 roleId = 0;
};

// A range of document numbers granted to a device.
struct ServerNumberReservation
{
    QString id;
    QString entity;
    qint64 start = 0;
    qint64 end = 0;
    QString format;
    QDateTime expiresAt;
};

struct ServerTenant
{
    QString subdomain;
    QString companyName;
    std::vector<ServerUser> users;
    std::vector<ServerRole> roles;
    // Live bearer tokens and the user each belongs to.
    QHash<QString, qint64> tokens;
    bool websocketEnabled = false;
    // Document numbers: the next one to grant per entity (from 1), the pattern per entity
    // ("{n}" when none is set) and every range granted so far.
    QHash<QString, qint64> nextNumbers;
    QHash<QString, QString> numberFormats;
    std::vector<ServerNumberReservation> numberReservations;
    static constexpr int numberReservationDays = 30;
    // Records, idempotent replies, batch creations and the sync log.
    PushStore push;
    // Every change made to the tenant's records, for the poll, the catch-up and the channel.
    ChangeLog changes;

    const ServerUser *user(qint64 id) const;
    const ServerRole *role(qint64 id) const;
    // The user whose e-mail (case-insensitive) and password match.
    const ServerUser *signIn(const QString &email, const QString &password) const;
    QString issueToken(qint64 userId);
    nlohmann::ordered_json profileOf(const ServerUser &user) const;
    // The next count numbers of entity, never handed out before.
    const ServerNumberReservation &reserveNumbers(const QString &entity, qint64 count);
};

// The demo sign-in a seeded tenant was made with.
struct DemoSignIn
{
    QString subdomain;
    QString email;
    QString password;
};

class TenantState
{
public:
    ServerTenant *tenant(const QString &subdomain);
    bool hasTenant(const QString &subdomain) const { return m_tenants.contains(subdomain); }
    // A new tenant with one owner (role 1, every module) and the usual roles.
    ServerTenant &addTenant(const QString &subdomain, const QString &companyName, const QString &ownerName,
                            const QString &email, const QString &password);
    // The tenant that loopback hosts without a subdomain ("localhost", "127.0.0.1") reach.
    void setDefaultTenant(const QString &subdomain) { m_defaultTenant = subdomain; }
    const QString &defaultTenant() const { return m_defaultTenant; }
    // The pushed changes of a tenant, of the default one when no subdomain is given. Throws
    // std::out_of_range for a tenant that does not exist.
    PushStore &pushStore(const QString &subdomain = {});

    // The demo tenant with a password made at random. Its records are the tests' own to add;
    // DemoShop fills it for a person trying the application.
    DemoSignIn seedDemo(const QString &subdomain = QStringLiteral("demo"));

    static const QStringList &allModules();

private:
    QHash<QString, ServerTenant> m_tenants;
    QString m_defaultTenant;
};
