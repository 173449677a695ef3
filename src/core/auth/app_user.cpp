/*
 * Builds a new active user from the caller's values, adding a random UUID without braces and the
 * current time as createdAt.
 */
#include "core/auth/app_user.h"

#include <QUuid>

AppUser AppUser::create(QString name, QString email, std::optional<QString> phone, QString roleId)
{
    AppUser user;
    user.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    user.name = std::move(name);
    user.email = std::move(email);
    user.roleId = std::move(roleId);
    user.active = true;
    user.phone = std::move(phone);
    user.createdAt = DateTime::now();
    return user;
}
