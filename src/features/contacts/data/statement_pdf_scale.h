#pragma once

// The sizes, in points, of one look of the statement PDF. The page layout always takes the
// first; the one-page layout takes a smaller set the more entries it must hold.
struct StatementPdfScale
{
    double title;
    double contactName;
    // The type badge, the "No transactions" text and the totals' labels.
    double badge;
    // The generation date, the contact's fields, the tiles' labels, the balance's status line.
    double small;
    double tableHeader;
    double tableCell;
    double cellInset;
    double blockGap;
    double ruleGap;
    double cardInset;
    double tileValue;
    double largeValue;
    double totalsWidth;

    // Up to 25 entries the first set, to 50 the second, to 100 the third, the fourth beyond.
    static const StatementPdfScale &forEntries(int count);
    static const StatementPdfScale &normal();

    bool operator==(const StatementPdfScale &) const = default;
};
