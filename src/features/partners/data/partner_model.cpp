/*
 * Chooses a partner's display name; an empty Arabic name counts as none.
 */
#include "features/partners/data/partner_model.h"

QString PartnerModel::displayName(bool arabic) const
{
    return arabic && nameAr && !nameAr->isEmpty() ? *nameAr : name;
}
