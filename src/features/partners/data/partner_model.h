#pragma once

#include "core/db/date_time.h"

#include <QString>

#include <optional>

enum class PartnerStatus { active, inactive };

// One partner of the business with its share of the capital.
struct PartnerModel
{
    QString id;
    QString name;
    std::optional<QString> nameAr;
    double contributionAmount = 0;
    double contributionPercentage = 0;
    DateTime joinDate;
    PartnerStatus status = PartnerStatus::active;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> notes;
    DateTime createdAt;

    // The Arabic name in Arabic when there is one, else the name.
    QString displayName(bool arabic) const;

    bool operator==(const PartnerModel &other) const = default;
};
