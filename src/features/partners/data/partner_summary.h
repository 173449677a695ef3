#pragma once

#include <QtGlobal>

#include <vector>

struct PartnerModel;

// The partners' capital and shares; only active partners count towards the money and the
// percentages.
struct PartnerSummary
{
    // Shares within this of 100 % add up: 33.4 + 33.3 + 33.3 falls a rounding short of it.
    static constexpr double percentageTolerance = 0.01;

    qint64 activePartners = 0;
    double totalCapital = 0;
    qint64 totalPartners = 0;
    double totalPercentage = 0;

    static PartnerSummary of(const std::vector<PartnerModel> &partners);
    // Whether the active shares add up to the whole.
    bool sharesComplete() const;
    // The shares fall short of or exceed the whole while someone holds one.
    bool warnsOfShares() const { return !sharesComplete() && activePartners > 0; }
};
