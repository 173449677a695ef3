/*
 * Checks a return's card and its status badge without opening a window. ReturnCard lays itself out
 * inside a given frame as a set of pieces, and the tests find pieces by part and compare their
 * text, colour and box. The look passed to the card carries the language, the direction and the
 * text colours, and the card's height is computed from the same look, so frame and layout belong
 * together. The badge's label and tone are asked for directly from a status string.
 */
#include "features/returns/ui/widgets/return_card.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/return_status_colors.h"
#include "core/utils/formatters.h"
#include "features/returns/data/return_record.h"
#include "features/returns/ui/widgets/return_status_badge.h"
#include "return_screen_fixture.h"

#include <gtest/gtest.h>

// A return's card in the list and the status badge it carries.

namespace {

// Right to left is set for Arabic alone. The look stores the address of the strings that lookup
// returns, so those must outlive every card built from it.
ReturnCard::Look lookIn(const QString &language)
{
    ReturnCard::Look look;
    look.rtl = language == u"ar";
    look.messages = &AppLocalizations::lookup(language);
    look.text = Qt::black;
    look.text2 = Qt::darkGray;
    look.faint = Qt::gray;
    return look;
}

// The id, number and day are fixed, so a test varies the status and total and can expect the date
// of returnDay(4).
ReturnRecord record(const QString &status, double total)
{
    ReturnRecord r;
    r.id = u"r-1"_qs;
    r.returnNumber = u"SR-2026-00042"_qs;
    r.status = status;
    r.totalAmount = total;
    r.returnDate = returnDay(4);
    return r;
}

struct BadgeCase
{
    QString status;
    QString english;
    QString arabic;
    QColor tone;
};

TEST(ReturnStatusBadge, namesTheKnownStatusesAndShowsAnyOtherAsStoredInSlate)
{
    // The last two rows cover the fallback. Matching is case-sensitive: "Draft" is not "draft", so
    // even in Arabic it stays "Draft" and takes the tone for other statuses.
    const BadgeCase cases[] = {
        {u"draft"_qs, u"Draft"_qs, u"مسودة"_qs, ReturnStatusColors::draft},
        {u"approved"_qs, u"Approved"_qs, u"معتمد"_qs, ReturnStatusColors::approved},
        {u"reversed"_qs, u"Reversed"_qs, u"معكوس"_qs, ReturnStatusColors::reversed},
        {u"pending_review"_qs, u"pending_review"_qs, u"pending_review"_qs, ReturnStatusColors::other},
        {u"Draft"_qs, u"Draft"_qs, u"Draft"_qs, ReturnStatusColors::other},
    };
    for (const BadgeCase &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(ReturnStatusBadge::label(c.status, AppLocalizations::lookup(u"en"_qs)), c.english);
        EXPECT_EQ(ReturnStatusBadge::label(c.status, AppLocalizations::lookup(u"ar"_qs)), c.arabic);
        EXPECT_EQ(ReturnStatusBadge::tone(c.status), c.tone);
    }
    // The loop compares tones with the constants themselves and would not notice a changed
    // constant. These lines pin the values as alpha, red, green, blue.
    EXPECT_EQ(ReturnStatusColors::draft.rgba(), 0xFFF59E0Bu);
    EXPECT_EQ(ReturnStatusColors::approved.rgba(), 0xFF22C55Eu);
    EXPECT_EQ(ReturnStatusColors::reversed.rgba(), 0xFFEF4444u);
    EXPECT_EQ(ReturnStatusColors::other.rgba(), 0xFF64748Bu);
}

TEST(ReturnCard, showsTheNameLineOnlyForAReturnWithAName)
{
    const QRectF frame(0, 0, 360, ReturnCard::height(lookIn(u"en"_qs)));
    const ReturnCard named(frame, record(u"approved"_qs, 1234.5), QString(u"Lina Haddad"_qs), lookIn(u"en"_qs));
    // Stops the test here if the name is missing, since the next line dereferences the piece.
    ASSERT_NE(named.find(ReturnCardPart::contact), nullptr);
    EXPECT_EQ(named.find(ReturnCardPart::contact)->text, u"Lina Haddad"_qs);
    EXPECT_NE(named.find(ReturnCardPart::personIcon), nullptr);
    EXPECT_EQ(named.find(ReturnCardPart::number)->text, u"SR-2026-00042"_qs);
    EXPECT_EQ(named.find(ReturnCardPart::status)->text, u"approved"_qs);
    EXPECT_EQ(named.find(ReturnCardPart::amount)->text, u"1,234.50"_qs);
    EXPECT_EQ(named.find(ReturnCardPart::date)->text, Formatters::date(returnDay(4)));
    EXPECT_EQ(named.find(ReturnCardPart::tile)->color, ReturnStatusColors::approved);
    // With the name line present the content is at its tallest, and it still has to fit between
    // the top and bottom padding.
    EXPECT_LE(named.contentHeight(), frame.height() - 2 * ReturnCard::padding);

    // A name that is absent and one that is present but empty must give the same card.
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        const ReturnCard unnamed(frame, record(u"closed_by_server"_qs, 0), none, lookIn(u"en"_qs));
        EXPECT_EQ(unnamed.find(ReturnCardPart::contact), nullptr);
        EXPECT_EQ(unnamed.find(ReturnCardPart::personIcon), nullptr);
        EXPECT_EQ(unnamed.find(ReturnCardPart::tile)->color, ReturnStatusColors::other);
        // The shorter card's lines sit in the middle of the same height.
        const QRectF number = unnamed.find(ReturnCardPart::number)->box;
        const QRectF date = unnamed.find(ReturnCardPart::date)->box;
        EXPECT_NEAR((number.top() + date.bottom()) / 2, frame.center().y(), 2);
    }
}

TEST(ReturnCard, keepsEveryPartInsideANarrowCardAndMirrorsRightToLeft)
{
    for (const QString &language : {u"en"_qs, u"ar"_qs}) {
        SCOPED_TRACE(language.toStdString());
        const ReturnCard::Look look = lookIn(language);
        const QRectF frame(0, 0, 300, ReturnCard::height(look));
        // Status, number, name and amount are all long at once, so they compete for the 300 units
        // of width less the padding.
        ReturnRecord r = record(u"pending_review_by_the_branch_manager"_qs, 9999999.99);
        r.returnNumber = u"SR-2026-0000000000042"_qs;
        const ReturnCard card(frame, r, QString(u"مؤسسة الريف للألبان والأجبان ومشتقاتها"_qs), look);
        const QRectF inner = frame.adjusted(ReturnCard::padding, ReturnCard::padding, -ReturnCard::padding,
                                            -ReturnCard::padding);
        // Half a unit of slack on every side allows for rounding in text measurement.
        for (const ReturnCardPiece &piece : card.pieces())
            EXPECT_TRUE(inner.adjusted(-0.5, -0.5, 0.5, 0.5).contains(piece.box)) << int(piece.part);
        // Joining the number and status boxes makes the amount keep clear of both and of the gap
        // between them.
        const QRectF middle = card.find(ReturnCardPart::number)->box.united(card.find(ReturnCardPart::status)->box);
        EXPECT_FALSE(middle.intersects(card.find(ReturnCardPart::amount)->box));
        const QRectF tile = card.find(ReturnCardPart::tile)->box;
        const QRectF amount = card.find(ReturnCardPart::amount)->box;
        // The tile touches the edge where reading starts and the amount the opposite one, so
        // Arabic swaps the two sides.
        if (look.rtl) {
            EXPECT_DOUBLE_EQ(tile.right(), inner.right());
            EXPECT_DOUBLE_EQ(amount.left(), inner.left());
        } else {
            EXPECT_DOUBLE_EQ(tile.left(), inner.left());
            EXPECT_DOUBLE_EQ(amount.right(), inner.right());
        }
    }
}

} // namespace
