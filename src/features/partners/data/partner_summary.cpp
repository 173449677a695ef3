/*
 * Totals the partners in one pass and checks their shares against 100. With active shares of 60
 * and 40 and an inactive 20, it counts three partners, two of them active, and a percentage of
 * 100.
 */
#include "features/partners/data/partner_summary.h"

#include "features/partners/data/partner_model.h"

#include <cmath>

PartnerSummary PartnerSummary::of(const std::vector<PartnerModel> &partners)
{
    PartnerSummary summary;
    summary.totalPartners = qint64(partners.size());
    for (const PartnerModel &partner : partners) {
        if (partner.status != PartnerStatus::active)
            continue;
        ++summary.activePartners;
        summary.totalCapital += partner.contributionAmount;
        summary.totalPercentage += partner.contributionPercentage;
    }
    return summary;
}

bool PartnerSummary::sharesComplete() const
{
    // A sum of 100.005 passes and 99.98 does not; with no active partner the sum is 0, which fails
    // as well.
    return std::abs(totalPercentage - 100.0) < percentageTolerance;
}
