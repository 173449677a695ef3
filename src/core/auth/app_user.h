#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

// A user managed on the users screen. Users live in memory only: nothing about them is stored
// or sent, and no password is kept.
struct AppUser
{
    QString id;
    QString name;
    QString email;
    // The id of a UserRole; it may name a role that no longer exists.
    QString roleId;
    bool active = true;
    std::optional<QString> phone;
    // Local time of adding.
    DateTime createdAt;

    // A new, active user with a fresh id, added now.
    static AppUser create(QString name, QString email, std::optional<QString> phone, QString roleId);

    bool operator==(const AppUser &) const = default;
};
