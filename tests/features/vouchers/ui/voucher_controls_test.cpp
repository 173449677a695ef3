/*
 * Checks the small voucher widgets at three levels. The look tables are called as plain functions
 * and compared with literal labels and colours, the action buttons are fed values and clicked, and
 * the reversal banner is mostly found on a voucher's page in a full window, where a router shows
 * where a click leads. The last test answers the confirm dialog in four ways and reads what the
 * waiting coroutine got. Pages and answers arrive later than the call that asks for them, so those
 * tests poll with waitUntil before they compare.
 */
#include "features/vouchers/ui/widgets/confirm_action_dialog.h"
#include "features/vouchers/ui/widgets/voucher_action_buttons.h"
#include "features/vouchers/ui/widgets/voucher_badges.h"
#include "features/vouchers/ui/widgets/voucher_looks.h"
#include "features/vouchers/ui/widgets/voucher_reversal_link_banner.h"
#include "shared/widgets/v_button.h"
#include "voucher_screen_fixture.h"

#include <QTest>

// The small pieces around a voucher: badges, action buttons, the reversal banner and the
// question asked before an action.

namespace {

// Turns six hex digits into an opaque colour: 0xDCFCE7 becomes 0xFFDCFCE7. QColor's == compares
// alpha as well, so a look that came back translucent would fail even with the right red, green
// and blue.
QColor hex(quint32 rgb)
{
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

// Codes match exactly. Both "XX" and the lower-case "rv" fall through to a neutral pair of colours
// and show the code itself as label, so an unknown type stays readable. The rows spread languages
// and brightnesses over the codes rather than testing each combination.
TEST(VoucherBadges, TypeLooksByCodeAndTheme)
{
    struct Case
    {
        const char *code;
        bool english;
        Brightness brightness;
        const char *label;
        quint32 fill, text;
    } cases[] = {
        {"RV", true, Brightness::Light, "Receipt", 0xDCFCE7, 0x166534},
        {"PV", false, Brightness::Light, "سند صرف", 0xFEE2E2, 0x991B1B},
        {"JV", true, Brightness::Dark, "Journal", 0x1E3A5F, 0x93C5FD},
        {"CV", false, Brightness::Dark, "قيد عكسي", 0x3B0764, 0xD8B4FE},
        {"XX", true, Brightness::Light, "XX", 0xF1F5F9, 0x475569},
        {"rv", true, Brightness::Dark, "rv", 0x1E293B, 0x94A3B8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const VoucherPillLook look = VoucherLooks::type(QString::fromUtf8(c.code), c.english, c.brightness);
        EXPECT_EQ(look.label, QString::fromUtf8(c.label));
        EXPECT_EQ(look.fill, hex(c.fill));
        EXPECT_EQ(look.text, hex(c.text));
    }
    EXPECT_EQ(VoucherLooks::typeAccent(u"XX"_qs), hex(0x64748B));
    EXPECT_EQ(VoucherLooks::typeIcon(u"XX"_qs), VIcons::invoice);
}

// Each row is looked up once per language, and the fill is compared on the Arabic look only. A
// status outside the known ones, such as "posted", shows its own text in both languages on grey.
TEST(VoucherBadges, StatusLooksByStatusAndReversalMark)
{
    struct Case
    {
        const char *status;
        bool reversed;
        Brightness brightness;
        const char *english, *arabic;
        quint32 fill;
    } cases[] = {
        {"draft", false, Brightness::Light, "Draft", "مسودة", 0xFEF3C7},
        {"approved", false, Brightness::Light, "Approved", "معتمد", 0xDCFCE7},
        {"cancelled", false, Brightness::Light, "Cancelled", "ملغي", 0xFEE2E2},
        // A reversal recorded against a cancelled voucher makes it read as reversed, in grey.
        {"cancelled", true, Brightness::Light, "Reversed", "معكوس", 0xF1F5F9},
        {"reversed", false, Brightness::Dark, "Reversed", "معكوس", 0x1E293B},
        // The mark changes only a cancelled voucher's badge.
        {"approved", true, Brightness::Dark, "Approved", "معتمد", 0x14532D},
        {"posted", false, Brightness::Light, "posted", "posted", 0xF1F5F9},
    };
    for (const Case &c : cases) {
        // "cancelled" and "approved" occur twice in the table, so the mark is added to the trace
        // to tell a failing row from its twin.
        SCOPED_TRACE(std::string(c.status) + (c.reversed ? " marked" : ""));
        const QString status = QString::fromUtf8(c.status);
        EXPECT_EQ(VoucherLooks::status(status, c.reversed, true, c.brightness).label, QString::fromUtf8(c.english));
        const VoucherPillLook arabic = VoucherLooks::status(status, c.reversed, false, c.brightness);
        EXPECT_EQ(arabic.label, QString::fromUtf8(c.arabic));
        EXPECT_EQ(arabic.fill, hex(c.fill));
    }
    EXPECT_EQ(VoucherLooks::reversalEntry(true, Brightness::Dark).fill, hex(0x7C2D12));
    EXPECT_EQ(VoucherLooks::reversalEntry(false, Brightness::Light).label, u"قيد عكس"_qs);
}

// Approve and Delete go with a plain draft, Reverse with an approved voucher not yet marked
// reversed. A draft that is itself a reversal offers nothing, and "Draft" with a capital counts as
// an unknown status.
TEST(VoucherActionButtons, WhichButtonsShow)
{
    struct Case
    {
        const char *what;
        const char *status;
        bool reversed, reversalEntry;
        bool approve, remove, reverse;
    } cases[] = {
        {"draft", "draft", false, false, true, true, false},
        {"approved", "approved", false, false, false, false, true},
        {"cancelled", "cancelled", false, false, false, false, false},
        {"another status", "posted", false, false, false, false, false},
        {"a draft that is a reversal", "draft", false, true, false, false, false},
        {"an approved voucher marked reversed", "approved", true, false, false, false, false},
        {"status compared exactly", "Draft", false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VoucherActionButtons buttons;
        // The values go in by position: status, busy, reversed, reversal entry, then the
        // callbacks. The three neighbouring bools have the same type, so a swapped pair would
        // still compile.
        buttons.setValues({QString::fromUtf8(c.status), false, c.reversed, c.reversalEntry, [] {}, [] {}, [] {}});
        EXPECT_EQ(buttons.approveButton() != nullptr, c.approve);
        EXPECT_EQ(buttons.deleteButton() != nullptr, c.remove);
        EXPECT_EQ(buttons.reverseButton() != nullptr, c.reverse);
        // In the table Delete appears only together with Approve, so approve or reverse being true
        // is enough to say that the widget has something to show.
        EXPECT_EQ(buttons.isVisibleTo(nullptr) || !buttons.isHidden(), c.approve || c.reverse);
    }
}

TEST(VoucherActionButtons, PressesRunTheActionsAndBusyDisablesThem)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *buttons = new VoucherActionButtons(&window);
    layout->addWidget(buttons);
    int approved = 0, deleted = 0;
    buttons->setValues({u"draft"_qs, false, false, false, [&] { ++approved; }, [] {}, [&] { ++deleted; }});
    window.resize(400, 300);
    window.show();
    QTest::mouseClick(buttons->approveButton(), Qt::LeftButton);
    QTest::mouseClick(buttons->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(approved, 1);
    EXPECT_EQ(deleted, 1);

    // The second value turns busy on while the callbacks can still count, so a click that got
    // through would raise approved to 2.
    buttons->setValues({u"draft"_qs, true, false, false, [&] { ++approved; }, [] {}, [&] { ++deleted; }});
    EXPECT_FALSE(buttons->approveButton()->isEnabled());
    EXPECT_FALSE(buttons->deleteButton()->isEnabled());
    // Approve's icon turns into the spinner; Delete keeps its icon.
    EXPECT_TRUE(buttons->approveButton()->property("spinner").toBool());
    EXPECT_FALSE(buttons->deleteButton()->property("spinner").toBool());
    EXPECT_TRUE(buttons->deleteButton()->dsIcon().has_value());
    QTest::mouseClick(buttons->approveButton(), Qt::LeftButton);
    EXPECT_EQ(approved, 1);
}

// Each test gets its own books. banner() opens a voucher's page and waits for its banner; one
// still without text counts as not ready. It ignores a timeout and returns null if there is no
// banner, hence the callers' ASSERT_TRUE.
struct VoucherReversalLinkBannerTest : ::testing::Test
{
    VoucherScreenBooks books;
    VoucherReversalLinkBanner *banner(const QString &id)
    {
        books.open(u"/vouchers/"_qs + id);
        waitUntil([&] {
            auto *b = books.window.findChild<VoucherReversalLinkBanner *>();
            return b && !b->text().isEmpty();
        });
        return books.window.findChild<VoucherReversalLinkBanner *>();
    }
};

TEST_F(VoucherReversalLinkBannerTest, BothModesLinkToTheOtherVoucher)
{
    const QString original =
        books.add({.number = u"PV-0002"_qs, .type = u"PV"_qs, .status = u"cancelled"_qs, .id = u"orig"_qs});
    const QString reversal = books.add({.number = u"PV-0003"_qs,
                                        .type = u"PV"_qs,
                                        .status = u"approved"_qs,
                                        .reverseOf = original,
                                        .reversedBy = u"another"_qs});
    // The link forward can be written only now, because the reversal's id is not known until it
    // has been added. The last argument names the changed table, which is how raw SQL announces a
    // write.
    await(books.scope.database().rawExecute(u"UPDATE vouchers SET reversed_by_voucher_id = ? WHERE id = 'orig'"_qs,
                                            {reversal}, {u"vouchers"_qs}));

    // A reversal that is itself marked reversed still links back to what it reverses.
    VoucherReversalLinkBanner *back = banner(reversal);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->mode(), VoucherReversalLinkBanner::Mode::reversalOf);
    EXPECT_EQ(back->text(), u"Reversal of PV-0002"_qs);
    EXPECT_TRUE(back->isLinked());
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return books.router->currentPath() == u"/vouchers/orig"_qs; }));
    EXPECT_TRUE(books.router->canPop());

    // The click pushed a page, so the first voucher's banner may still be in the window beneath.
    // The search therefore asks for a visible banner in the other mode instead of taking the first
    // child.
    VoucherReversalLinkBanner *forward = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (auto *b : books.window.findChildren<VoucherReversalLinkBanner *>())
            if (b->isVisible() && b->mode() == VoucherReversalLinkBanner::Mode::reversedBy)
                forward = b;
        return forward != nullptr;
    }));
    EXPECT_EQ(forward->text(), u"Reversed by PV-0003"_qs);
}

TEST_F(VoucherReversalLinkBannerTest, AMissingTargetShowsItsIdWithoutLink)
{
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    // No voucher has the id 0123456789abcdef, so there is no number to show and the text falls
    // back to the id's first eight characters, 01234567.
    const QString id =
        books.add({.number = u"RV-0009"_qs, .status = u"approved"_qs, .reverseOf = u"0123456789abcdef"_qs});
    VoucherReversalLinkBanner *b = banner(id);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->text(), u"عكس #01234567"_qs);
    EXPECT_FALSE(b->isLinked());
    const QString before = books.router->currentPath();
    QTest::mouseClick(b, Qt::LeftButton);
    // Gives a wrong navigation time to happen; without it the comparison could pass before the
    // router had moved.
    VoucherScreenBooks::settle();
    EXPECT_EQ(books.router->currentPath(), before);
    EXPECT_FALSE(books.router->canPop());
}

TEST(VoucherReversalLinkBannerModes, OnlyReversedAtGivesNoBanner)
{
    VoucherScreenBooks books;
    Voucher v;
    v.id = u"x"_qs;
    v.reversedAt = DateTime::fromUnixSeconds(1);
    // The banner is built without a page and declared after books, so it is destroyed before the
    // scope it was given. With reversedAt alone there is no other voucher to link to, so the mode
    // is none and the widget stays hidden.
    VoucherReversalLinkBanner banner(books.scope.appScope(), v);
    EXPECT_EQ(banner.mode(), VoucherReversalLinkBanner::Mode::none);
    EXPECT_TRUE(banner.isHidden());
}

TEST(ConfirmActionDialog, AnswersTrueOnlyForTheConfirmingButton)
{
    struct Case
    {
        const char *what;
        int how; // 0 confirm, 1 cancel, 2 escape, 3 tap outside
        bool answer;
    } cases[] = {{"confirm", 0, true}, {"cancel", 1, false}, {"escape", 2, false}, {"outside", 3, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.resize(600, 600);
        window.show();
        // Stays empty until the dialog answers, which keeps "not answered yet" apart from an
        // answer of false.
        std::optional<bool> answer;
        // The coroutine runs as far as its co_await when called and finishes when the dialog
        // answers. It reaches window and answer through the closure, so ask has to stay alive
        // until then; the wait for answer below sees to that.
        auto ask = [&]() -> QCoro::Task<void> {
            QCoro::Task<bool> asked = ConfirmActionDialog::show(&window, u"Reverse Voucher"_qs, u"Sure?"_qs,
                                                                u"Reverse"_qs, QColor(0xF5, 0x9E, 0x0B));
            answer = co_await asked;
        };
        ask();
        ASSERT_TRUE(waitUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; }));
        VConfirmDialog *dialog = window.findChild<VConfirmDialog *>();
        EXPECT_EQ(dialog->title(), u"Reverse Voucher"_qs);
        EXPECT_EQ(dialog->message(), u"Sure?"_qs);
        EXPECT_EQ(dialog->confirmButton()->label(), u"Reverse"_qs);
        EXPECT_EQ(dialog->confirmButton()->color(), QColor(0xF5, 0x9E, 0x0B));
        switch (c.how) {
        case 0:
            QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
            break;
        case 1:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case 2:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        default:
            // The dialog widget reaches beyond its card, so a press 2 pixels in from its corner
            // counts as a tap outside.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.answer);
    }
}

} // namespace
