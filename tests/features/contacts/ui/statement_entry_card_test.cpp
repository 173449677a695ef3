/*
 * Checks the card for one statement entry, first through its static helpers, which derive title,
 * badge colours, side, amount and invoice number, then as a widget on a router page. Entries are
 * built in memory by row(), and the tests add a database record only for the purchase invoice that
 * a tap has to find. A tap leads to that invoice if the description names one that is stored,
 * otherwise to the entry's voucher, and nowhere for an entry without a voucher id. The last test
 * covers an Arabic title and the debit colour.
 */
#include "features/contacts/ui/widgets/statement_entry_card.h"

#include "app/app_routes.h"
#include "catalogue_writes.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "profiles.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"
#include "test_scope.h"
#include "wait_until.h"

#include "purchase_invoices_table.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The number is the type followed by "-7", so "PV" gives "PV-7". The effect fields keep their
// defaults; tests that want a server's entry set them afterwards. Leaving out voucherId makes an
// entry with no voucher to open.
StatementEntry row(const QString &type, double debit, double credit, double balance = 0,
                   std::optional<QString> voucherId = {}, QString description = {})
{
    StatementEntry entry;
    entry.date = DateTime::fromMSecs(QDateTime(QDate(2026, 3, 14), QTime(10, 0)).toMSecsSinceEpoch());
    entry.voucherNumber = type + u"-7"_qs;
    entry.description = std::move(description);
    entry.debit = debit;
    entry.credit = credit;
    entry.balance = balance;
    entry.voucherType = type;
    entry.voucherId = std::move(voucherId);
    return entry;
}

TEST(StatementEntryCardLabels, TitleAndBadgeByType)
{
    struct Case
    {
        const char *type;
        const char *english;
        const char *arabic;
        quint32 background;
        quint32 text;
    };
    // The lower-case "pos_rv" must still read as a sale, so case does not matter. "RVX" begins
    // like a receipt but must match as a whole: a type without a name of its own, like "CV", is
    // its own title in both languages and gets the neutral colours.
    const Case cases[] = {
        {"PURCHASE_PV", "Purchase Invoice", "فاتورة شراء", 0xFFF7ED, 0x9A3412},
        {"pos_rv", "Sale", "فاتورة بيع", 0xEDE9FE, 0x5B21B6},
        {"PV", "Payment", "دفعة", 0xFEE2E2, 0x991B1B},
        {"RV", "Receipt", "استلام", 0xDCFCE7, 0x166534},
        {"JV", "Journal", "قيد يومية", 0xDBEAFE, 0x1E40AF},
        {"CN", "Credit Note", "إشعار دائن", 0xF0FDF4, 0x166534},
        {"DN", "Debit Note", "إشعار مدين", 0xFEF2F2, 0x991B1B},
        {"CV", "CV", "CV", 0xF1F5F9, 0x475569},
        {"RVX", "RVX", "RVX", 0xF1F5F9, 0x475569},
    };
    for (const Case &c : cases) {
        const QString type = QString::fromUtf8(c.type);
        EXPECT_EQ(StatementEntryCard::typeLabel(type, false), QString::fromUtf8(c.english)) << c.type;
        EXPECT_EQ(StatementEntryCard::typeLabel(type, true), QString::fromUtf8(c.arabic)) << c.type;
        // QColor::fromRgb() ignores the alpha byte, so the six-digit values in the table give
        // opaque colours.
        EXPECT_EQ(StatementEntryCard::badgeColors(type),
                  (StatementEntryCard::BadgeColors{QColor::fromRgb(c.background), QColor::fromRgb(c.text)}))
            << c.type;
    }
}

TEST(StatementEntryCardSides, TheSideAndTheAmountShown)
{
    struct Case
    {
        const char *name;
        StatementEntry entry;
        bool debit;
        double amount;
    };
    // Debit and credit are both zero here, so side and amount can come only from the effect: the
    // payment is a credit of 75, the invoice below a debit of 40.
    StatementEntry payment = row(u"PV"_qs, 0, 0);
    payment.effect = u"payment"_qs;
    payment.effectAmount = 75;
    StatementEntry invoice = row(u"POS_RV"_qs, 0, 0);
    invoice.effect = u"invoice"_qs;
    invoice.effectAmount = 40;
    // Without an effect the filled column decides: a credit of 120 is the credit side, a debit of
    // 30 the debit side. With both at zero the entry falls on the credit side and shows 0.
    const Case cases[] = {
        {"server payment", payment, false, 75},         {"server invoice", invoice, true, 40},
        {"receipt", row(u"RV"_qs, 0, 120), false, 120}, {"debit", row(u"JV"_qs, 30, 0), true, 30},
        {"nothing", row(u"JV"_qs, 0, 0), false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(StatementEntryCard::isDebitSide(c.entry), c.debit) << c.name;
        EXPECT_EQ(StatementEntryCard::shownAmount(c.entry), c.amount) << c.name;
    }
}

TEST(StatementEntryCardSides, PurchaseInvoiceNumbers)
{
    // The number follows a "#", with or without a space between, and stops before the next word,
    // so "#PI7 paid" gives "PI7". Lower-case letters or a missing "#" give no number at all.
    EXPECT_EQ(StatementEntryCard::purchaseInvoiceNumber(u"Payment for invoice # PI-0042"_qs), u"PI-0042"_qs);
    EXPECT_EQ(StatementEntryCard::purchaseInvoiceNumber(u"Invoice #PI7 paid"_qs), u"PI7"_qs);
    EXPECT_EQ(StatementEntryCard::purchaseInvoiceNumber(u"Invoice #pi-7"_qs), std::nullopt);
    EXPECT_EQ(StatementEntryCard::purchaseInvoiceNumber(u"Invoice PI-7"_qs), std::nullopt);
}

// A card on a page of the application's navigation, signed in, nothing answering.
class StatementEntryCardTest : public ::testing::Test
{
protected:
    // The page must be open before a test calls show(), which puts its card on the router's
    // current page.
    void SetUp() override
    {
        signInOffline(scope);
        scope.appScope().currentUserProfile().setProfile(profileWith(1, {}));
        router = AppRoutes::makeRouter(scope.appScope());
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(router->view());
        window.resize(420, 700);
        window.show();
        router->go(u"/accounts"_qs);
        QCoreApplication::processEvents();
    }
    // The current page owns the card, and each call adds another one. The card is shown because
    // Qt's isVisible() is false for children of a hidden parent, which would spoil the checks on
    // the chevron and the description.
    StatementEntryCard *show(StatementEntry entry)
    {
        QWidget *page = router->currentPage();
        auto *card = new StatementEntryCard(scope.appScope(), std::move(entry), page);
        card->resize(400, 80);
        card->show();
        return card;
    }
    // The name must be the object name of a VText inside the card, since the result is used
    // directly.
    static QString textOf(StatementEntryCard *card, const char *name)
    {
        return card->findChild<VText *>(QString::fromLatin1(name))->text();
    }

    // Declared first and so destroyed last, after the router, the window and the cards that use
    // it.
    TestScope scope;
    QWidget window;
    std::unique_ptr<Router> router;
};

TEST_F(StatementEntryCardTest, AServerPaymentShowsGreenWithoutChevronAndOpensNothing)
{
    // No voucher id is given, so the card has nothing to open and hides its chevron.
    StatementEntry payment = row(u"PV"_qs, 0, 0, -300);
    payment.effect = u"payment"_qs;
    payment.effectAmount = 75;
    StatementEntryCard *card = show(payment);
    EXPECT_EQ(textOf(card, "statementEntryAmount"), u"75.00"_qs);
    EXPECT_EQ(card->findChild<VText *>(u"statementEntryAmount"_qs)->resolvedStyle().color,
              StatementEntryCard::creditInk);
    // The balance shows without its sign.
    EXPECT_EQ(textOf(card, "statementEntryBalance"), u"300.00"_qs);
    // Only the end of the line is compared, which leaves the text before the separator open.
    EXPECT_TRUE(textOf(card, "statementEntryMeta").endsWith(u"  •  PV-7"_qs));
    EXPECT_FALSE(card->findChild<VIcon *>(u"statementEntryChevron"_qs)->isVisible());
    QSignalSpy opened(card, &StatementEntryCard::opened);
    const QString before = router->currentLocation();
    QTest::mouseClick(card, Qt::LeftButton);
    // Lets any queued navigation run first, so the checks below cannot pass merely by coming too
    // early.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened.size(), 0);
    EXPECT_EQ(router->currentLocation(), before);
    EXPECT_FALSE(router->canPop());
}

TEST_F(StatementEntryCardTest, ALocalReceiptReadsAsAReceiptInGreen)
{
    StatementEntryCard *card = show(row(u"RV"_qs, 0, 120, 0, u"v-rv"_qs));
    EXPECT_EQ(textOf(card, "statementEntryTitle"), u"Receipt"_qs);
    EXPECT_EQ(card->findChild<QLabel *>(u"statementEntryBadge"_qs)->text(), u"RV"_qs);
    EXPECT_EQ(textOf(card, "statementEntryAmount"), u"120.00"_qs);
    EXPECT_EQ(card->findChild<VText *>(u"statementEntryAmount"_qs)->resolvedStyle().color,
              StatementEntryCard::creditInk);
    EXPECT_TRUE(card->findChild<VIcon *>(u"statementEntryChevron"_qs)->isVisible());
    // row() was given no description, and an empty one hides its text.
    EXPECT_FALSE(card->findChild<VText *>(u"statementEntryDescription"_qs)->isVisible());
}

TEST_F(StatementEntryCardTest, ATapOpensTheVoucherOrThePurchaseInvoiceItNames)
{
    // The record's id and its number differ on purpose of the check: the description names
    // "PI-0042", while the path must carry "pi-local", which takes a lookup in the table.
    PurchaseInvoicesCompanion invoice = PurchaseInvoicesCompanion::insert(u"pi-local"_qs, u"PI-0042"_qs);
    await(scope.database().insert(invoice));
    struct Case
    {
        const char *name;
        StatementEntry entry;
        const char *route;
        const char *path;
    };
    // "PI-9" is a valid number with no record, and "pi-0042" is not recognised as a number, so
    // both fall back to the voucher id in the entry.
    const Case cases[] = {
        {"voucher", row(u"JV"_qs, 10, 0, 10, u"v-jv"_qs), "voucher-detail", "/vouchers/v-jv"},
        {"invoice", row(u"PURCHASE_PV"_qs, 0, 50, 0, u"v-pp"_qs, u"Payment #PI-0042"_qs), "purchase-invoice-detail",
         "/purchase-invoices/pi-local"},
        {"no such invoice", row(u"PURCHASE_PV"_qs, 0, 50, 0, u"v-p2"_qs, u"Payment #PI-9"_qs), "voucher-detail",
         "/vouchers/v-p2"},
        {"lower case", row(u"PURCHASE_PV"_qs, 0, 50, 0, u"v-p3"_qs, u"Payment #pi-0042"_qs), "voucher-detail",
         "/vouchers/v-p3"},
    };
    for (const Case &c : cases) {
        // Back to the accounts page, so the next card is not placed on the detail page that the
        // previous case opened.
        router->go(u"/accounts"_qs);
        QCoreApplication::processEvents();
        StatementEntryCard *card = show(c.entry);
        QSignalSpy opened(card, &StatementEntryCard::opened);
        QTest::mouseClick(card, Qt::LeftButton);
        // The navigation may follow a database lookup, so the path is awaited and not read right
        // after the click.
        ASSERT_TRUE(waitUntil([&] { return router->currentPath() == QString::fromLatin1(c.path); })) << c.name;
        // An ASSERT, because opened[0] is read next; it also requires that one tap emits the
        // signal just once.
        ASSERT_EQ(opened.size(), 1) << c.name;
        // The signal carries the route's name, not the path with the id filled in.
        EXPECT_EQ(opened[0].at(0).toString(), QString::fromLatin1(c.route)) << c.name;
        // Pushed: going back returns to the statement.
        EXPECT_TRUE(router->canPop()) << c.name;
    }
}

TEST(StatementEntryCardRtl, ArabicTitles)
{
    // Applies to the whole application, so it is set back once the inner block has destroyed the
    // card.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    {
        TestScope scope;
        // The card has no parent and is never shown; its texts and colours must be in place once
        // it is constructed.
        StatementEntryCard card(scope.appScope(), row(u"JV"_qs, 5, 0));
        EXPECT_EQ(card.findChild<VText *>(u"statementEntryTitle"_qs)->text(), u"قيد يومية"_qs);
        EXPECT_EQ(card.findChild<VText *>(u"statementEntryAmount"_qs)->resolvedStyle().color,
                  StatementEntryCard::debitInk);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
