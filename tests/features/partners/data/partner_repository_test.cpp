/*
 * Checks the in-memory partner list and the totals worked out from it, without any screen. Drafts
 * go into a repository, which turns them into partners with an id, a status and a creation time.
 * The search and the summary are then computed from the list it returns. A summary is a value
 * taken at one moment, so later changes to the repository do not reach it.
 */
#include "features/partners/data/partner_repository.h"
#include "features/partners/data/partner_summary.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

// The partners kept in memory: their edits, the search over them and their totals.

namespace {

// Fills in only the name and the two figures. Everything else stays unset, which in an update
// means "leave as it is".
PartnerDraft partner(const QString &name, double percentage, double amount = 1000)
{
    PartnerDraft draft;
    draft.name = name;
    draft.contributionPercentage = percentage;
    draft.contributionAmount = amount;
    return draft;
}

// The percentages are added in the order given, and that order matters: sums of doubles such as
// 33.4, 33.3 and 33.3 can round differently when rearranged.
PartnerSummary summaryOf(std::initializer_list<double> percentages)
{
    PartnerRepository repository;
    int n = 0;
    for (double p : percentages)
        repository.add(partner(u"P"_qs + QString::number(++n), p));
    return PartnerSummary::of(repository.partners());
}

} // namespace

TEST(PartnerRepository, anEditKeepsWhatItLeavesOutAndAnUnknownIdChangesNothing)
{
    const DateTime joined = DateTime::fromUnixSeconds(1700000000);
    const DateTime added = DateTime::fromUnixSeconds(1767225600);
    // The clock is passed in, so the creation time is a known value that the edit can be checked
    // against.
    PartnerRepository repository([added] { return added; });
    PartnerDraft draft = partner(u"Saleh"_qs, 60, 1500.75);
    draft.nameAr = u"صالح"_qs;
    draft.phone = u"0555"_qs;
    draft.joinDate = joined;
    const QString id = repository.add(draft);
    // Made inactive first because new partners start active: an edit that reset the status would
    // otherwise go unnoticed.
    repository.toggleStatus(id);

    // Attached after the add and the toggle, so the count of 1 below belongs to the update alone.
    QSignalSpy changed(&repository, &PartnerRepository::changed);
    repository.update(id, partner(u"Saleh A."_qs, 33.33, 2000));
    ASSERT_EQ(repository.partners().size(), 1u);
    const PartnerModel &p = repository.partners().front();
    EXPECT_EQ(p.name, u"Saleh A.");
    EXPECT_DOUBLE_EQ(p.contributionAmount, 2000);
    EXPECT_DOUBLE_EQ(p.contributionPercentage, 33.33);
    EXPECT_EQ(p.nameAr, u"صالح"_qs);
    EXPECT_EQ(p.phone, u"0555"_qs);
    EXPECT_EQ(p.joinDate, joined);
    EXPECT_EQ(p.createdAt, added);
    EXPECT_EQ(p.status, PartnerStatus::inactive);
    EXPECT_EQ(changed.count(), 1);

    // A copy to compare with, since the three calls below work on the repository's own list.
    const std::vector<PartnerModel> before = repository.partners();
    repository.update(u"missing"_qs, partner(u"X"_qs, 1));
    repository.toggleStatus(u"missing"_qs);
    repository.remove(u"missing"_qs);
    EXPECT_EQ(repository.partners(), before);
    repository.remove(id);
    EXPECT_TRUE(repository.partners().empty());
}

TEST(PartnerRepository, searchesNamesPhoneAndEmailButNotNotes)
{
    PartnerRepository repository;
    PartnerDraft saleh = partner(u"Saleh Al-Otaibi"_qs, 60);
    saleh.email = u"Saleh@Shop.test"_qs;
    saleh.notes = u"founder"_qs;
    repository.add(saleh);
    PartnerDraft ibrahim = partner(u"Ibrahim"_qs, 40);
    ibrahim.nameAr = u"إبراهيم"_qs;
    ibrahim.phone = u"0555123002"_qs;
    repository.add(ibrahim);

    struct Case
    {
        const char *search;
        std::vector<QString> names;
    };
    const Case cases[] = {
        {"", {u"Saleh Al-Otaibi"_qs, u"Ibrahim"_qs}},
        {"SHOP.TE", {u"Saleh Al-Otaibi"_qs}},
        {"otaibi", {u"Saleh Al-Otaibi"_qs}},
        {"إبرا", {u"Ibrahim"_qs}},
        {"123", {u"Ibrahim"_qs}},
        {"founder", {}},
        {" ibrahim", {}}, // not trimmed
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        std::vector<QString> names;
        // The search text is read as UTF-8 because one of the cases is Arabic.
        for (const PartnerModel &p : PartnerRepository::filtered(repository.partners(), QString::fromUtf8(c.search)))
            names.push_back(p.name);
        EXPECT_EQ(names, c.names);
    }
}

TEST(PartnerSummary, sharesAddUpWithinARoundingAndOnlyActivePartnersCount)
{
    struct Case
    {
        const char *what;
        PartnerSummary summary;
        bool warns;
    };
    PartnerRepository halves;
    halves.add(partner(u"A"_qs, 50, 3000));
    const QString second = halves.add(partner(u"B"_qs, 50, 2000));
    // Taken before the toggle below, so it keeps both partners and their full 100.
    const PartnerSummary bothHalves = PartnerSummary::of(halves.partners());
    halves.toggleStatus(second);
    const PartnerSummary oneHalf = PartnerSummary::of(halves.partners());
    // The first partner is A, the one still active, so after this nobody is.
    halves.toggleStatus(halves.partners().front().id);
    const PartnerSummary noneActive = PartnerSummary::of(halves.partners());

    // The tolerance covers floating-point error only: a real gap of 0.1 already warns. With nobody
    // active the total is 0, yet there is no warning.
    const Case cases[] = {
        {"33.4 + 33.3 + 33.3 falls a rounding short of 100", summaryOf({33.4, 33.3, 33.3}), false},
        {"33.3 + 33.3 + 33.4", summaryOf({33.3, 33.3, 33.4}), false},
        {"99.9 is short", summaryOf({60, 39.9}), true},
        {"100.5 is over", summaryOf({60, 40.5}), true},
        {"two halves", bothHalves, false},
        {"one half deactivated", oneHalf, true},
        {"nobody active holds a share to warn of", noneActive, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.summary.warnsOfShares(), c.warns);
    }
    EXPECT_EQ(oneHalf.activePartners, 1);
    // The count of all partners includes the inactive one, while the capital and the percentage
    // leave it out: 3000 and 50 are A's alone.
    EXPECT_EQ(oneHalf.totalPartners, 2);
    EXPECT_DOUBLE_EQ(oneHalf.totalCapital, 3000);
    EXPECT_DOUBLE_EQ(oneHalf.totalPercentage, 50);
    EXPECT_EQ(noneActive.activePartners, 0);
    EXPECT_DOUBLE_EQ(noneActive.totalCapital, 0);
}
