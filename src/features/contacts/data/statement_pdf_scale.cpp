/*
 * Keeps four fixed sets of point sizes for the whole run and hands them out by reference, picked
 * by entry count or, for the normal look, always the roomiest.
 */
#include "features/contacts/data/statement_pdf_scale.h"

namespace {

constexpr StatementPdfScale roomy{22, 15, 10, 9, 10, 9.5, 6, 12, 10, 14, 12, 15, 240};
constexpr StatementPdfScale compact{18, 13, 9, 8, 9, 8.5, 4, 8, 6, 10, 11, 13, 220};
constexpr StatementPdfScale dense{16, 12, 8, 7, 8, 7.5, 3, 6, 4, 8, 10, 12, 200};
constexpr StatementPdfScale tiny{14, 11, 7, 6.5, 7, 6.5, 2, 5, 3, 6, 9, 11, 180};

} // namespace

const StatementPdfScale &StatementPdfScale::forEntries(int count)
{
    // Each bound is inclusive: 25 entries still get roomy, 26 get compact, and 101 fall through to
    // tiny.
    if (count <= 25)
        return roomy;
    if (count <= 50)
        return compact;
    if (count <= 100)
        return dense;
    return tiny;
}

const StatementPdfScale &StatementPdfScale::normal()
{
    return roomy;
}
