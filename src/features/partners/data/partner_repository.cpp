/*
 * Keeps the partner list in memory and announces its changes. Each edit works on a copy of the
 * list and hands it to replace(), which puts it in place and emits changed(). References into
 * partners() must not be held across an edit, because the vector behind them is replaced.
 */
#include "features/partners/data/partner_repository.h"

#include <QUuid>

#include <algorithm>

// Delegates to the clock constructor with its default, DateTime::now; the scope is not used.
PartnerRepository::PartnerRepository(AppScope &) : PartnerRepository() {}

PartnerRepository::PartnerRepository(std::function<DateTime()> clock) : m_now(std::move(clock)) {}

QString PartnerRepository::add(const PartnerDraft &draft)
{
    PartnerModel partner;
    partner.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    partner.name = draft.name;
    partner.nameAr = draft.nameAr;
    partner.contributionAmount = draft.contributionAmount;
    partner.contributionPercentage = draft.contributionPercentage;
    partner.createdAt = m_now();
    // The clock is read once, so a partner without a given join date has exactly equal join and
    // creation times.
    partner.joinDate = draft.joinDate.value_or(partner.createdAt);
    partner.phone = draft.phone;
    partner.email = draft.email;
    partner.notes = draft.notes;
    std::vector<PartnerModel> next = m_partners;
    next.push_back(partner);
    replace(std::move(next));
    return partner.id;
}

void PartnerRepository::update(const QString &id, const PartnerDraft &draft)
{
    std::vector<PartnerModel> next = m_partners;
    const auto found = std::find_if(next.begin(), next.end(), [&id](const PartnerModel &p) { return p.id == id; });
    if (found == next.end())
        return;
    // Name, amount and percentage are overwritten even when the draft holds their defaults,
    // whereas the optional fields change only when set. A set but empty text does replace the
    // stored one. The id, status and creation time stay as they were.
    found->name = draft.name;
    found->contributionAmount = draft.contributionAmount;
    found->contributionPercentage = draft.contributionPercentage;
    if (draft.nameAr)
        found->nameAr = draft.nameAr;
    if (draft.joinDate)
        found->joinDate = *draft.joinDate;
    if (draft.phone)
        found->phone = draft.phone;
    if (draft.email)
        found->email = draft.email;
    if (draft.notes)
        found->notes = draft.notes;
    replace(std::move(next));
}

void PartnerRepository::remove(const QString &id)
{
    std::vector<PartnerModel> next = m_partners;
    const auto removed = std::erase_if(next, [&id](const PartnerModel &p) { return p.id == id; });
    // Listeners hear nothing when no partner had the id.
    if (removed > 0)
        replace(std::move(next));
}

void PartnerRepository::toggleStatus(const QString &id)
{
    std::vector<PartnerModel> next = m_partners;
    const auto found = std::find_if(next.begin(), next.end(), [&id](const PartnerModel &p) { return p.id == id; });
    if (found == next.end())
        return;
    found->status = found->status == PartnerStatus::active ? PartnerStatus::inactive : PartnerStatus::active;
    replace(std::move(next));
}

std::vector<PartnerModel> PartnerRepository::filtered(const std::vector<PartnerModel> &partners, const QString &search)
{
    if (search.isEmpty())
        return partners;
    const QString needle = search.toLower();
    std::vector<PartnerModel> found;
    for (const PartnerModel &p : partners) {
        const bool matches = p.name.toLower().contains(needle) || (p.nameAr && p.nameAr->contains(needle)) ||
                             (p.phone && p.phone->contains(needle)) || (p.email && p.email->toLower().contains(needle));
        if (matches)
            found.push_back(p);
    }
    return found;
}

void PartnerRepository::replace(std::vector<PartnerModel> partners)
{
    // The new list is in place before the signal, so a directly connected listener already reads
    // the changed partners.
    m_partners = std::move(partners);
    emit changed();
}
