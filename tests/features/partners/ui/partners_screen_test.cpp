/*
 * Runs the partners screen in a real window over the repository of a test scope. Some changes are
 * made directly in the repository to see the screen follow, others through the cards, their menus
 * and the form sheet to see the repository follow. The event loop has to run between a change and
 * a check, because cards are rebuilt and sheets laid out there; the helpers do this by settling. A
 * card pointer is therefore good only until the next change and is looked up by name each time.
 */
#include "features/partners/ui/screens/partners_screen.h"

#include "core/app_scope.h"
#include "features/brands/catalogue_screen_driving.h"
#include "features/partners/data/partner_repository.h"
#include "features/partners/ui/widgets/partner_card.h"
#include "features/partners/ui/widgets/partner_form_sheet.h"
#include "features/partners/ui/widgets/partner_summary_card.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

// The partners screen as the owner uses it: the shares' notice, the card's menu and the sheet.

namespace {
using namespace std::chrono_literals;
using namespace CatalogueScreenDriving;

struct PartnersScreenTest : ::testing::Test
{
    PartnerRepository &repo() { return *scope.appScope().service<PartnerRepository>(); }
    // Goes straight to the repository, past the sheet and its checks.
    QString add(const QString &name, double percentage, double amount = 1000)
    {
        PartnerDraft draft;
        draft.name = name;
        draft.contributionPercentage = percentage;
        draft.contributionAmount = amount;
        return repo().add(draft);
    }
    void open()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window is the parent and deletes the screen; the fixture's own pointer only observes
        // it.
        screen = new PartnersScreen(scope.appScope(), window.get());
        layout->addWidget(screen);
        // Without the usual pause after typing, a search starts as soon as the event loop runs.
        screen->page()->searchBar()->setDebounce(0ms);
        window->resize(700, 900);
        window->show();
        settle();
    }
    // Settles first so that the grid already shows the latest change. Gives null when no card has
    // the name, for instance because the search hides it.
    PartnerCard *card(const QString &name)
    {
        settle();
        for (QWidget *view : screen->page()->grid()->itemViews())
            if (auto *c = static_cast<PartnerCard *>(view); c->partner().name == name)
                return c;
        return nullptr;
    }
    // The entry is the action's object name, such as "toggle", and not its label, which changes
    // with the partner's status.
    void choose(const QString &name, const char *entry)
    {
        PartnerCard *c = card(name);
        ASSERT_NE(c, nullptr);
        press(c->menuButton());
        QMenu *menu = c->menu();
        EXPECT_TRUE(menu->isVisible());
        QAction *action = menu->findChild<QAction *>(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr);
        // As a tap on an entry does: the menu closes, then the entry acts. The card may be rebuilt
        // from here on, so nothing of it is touched again; it is only watched.
        menu->close();
        // QPointer turns null by itself when the menu is deleted, so it can be asked afterwards
        // without touching freed memory.
        const QPointer<QMenu> stillThere(menu);
        action->trigger();
        // The entry's own signal has not returned to the loop yet: its menu must outlive it.
        EXPECT_FALSE(stillThere.isNull());
        // Lets the changes set off by the entry reach the screen before the caller looks.
        settle();
    }
    PartnerFormSheet *sheet()
    {
        // The result of the wait is not used: if no sheet appears, the lookup below returns null
        // and the caller's check fails.
        waitUntil([&] { return window->findChild<PartnerFormSheet *>() != nullptr; });
        // A sheet just opened is laid out by the event loop: until then its save button has no
        // height, and a press on it is lost.
        settle();
        return window->findChild<PartnerFormSheet *>();
    }
    // Asks for the notice's own hidden flag. isVisible would also be false whenever something
    // around it is hidden.
    bool noticeShown() { return !screen->summaryCard()->notice()->isHidden(); }

    // Declared before the window and so destroyed after it: the screen uses the scope's services
    // and must go first.
    TestScope scope;
    std::unique_ptr<QWidget> window;
    PartnersScreen *screen = nullptr;
};

} // namespace

TEST_F(PartnersScreenTest, theNoticeShowsWhileTheActiveSharesDoNotMakeTheWhole)
{
    open();
    EXPECT_TRUE(screen->summaryCard()->isHidden());
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::empty);

    // Added while the screen is already open, so the card and its totals have to appear through
    // the repository's change signal.
    add(u"Saleh"_qs, 33.4, 3000);
    add(u"Ibrahim"_qs, 33.3, 2000);
    add(u"Huda"_qs, 33.3, 1500);
    settle();
    EXPECT_FALSE(screen->summaryCard()->isHidden());
    EXPECT_EQ(screen->summaryCard()->percentage()->text(), u"100.0%");
    EXPECT_FALSE(noticeShown());
    EXPECT_DOUBLE_EQ(screen->summaryCard()->capital()->value(), 6500);

    choose(u"Huda"_qs, "toggle");
    // Huda's 33.3 drops out and leaves 33.4 + 33.3, which is short of the whole and brings the
    // notice.
    EXPECT_EQ(screen->summaryCard()->percentage()->text(), u"66.7%");
    EXPECT_EQ(screen->summaryCard()->activeCount()->text(), u"2");
    EXPECT_TRUE(noticeShown());
    // Looked up again, since the toggle may have replaced the card.
    ASSERT_NE(card(u"Huda"_qs), nullptr);
    EXPECT_NE(card(u"Huda"_qs)->findChild<QWidget *>(u"partnerInactiveBadge"_qs), nullptr);
    // Its menu now offers to activate it again.
    EXPECT_EQ(card(u"Huda"_qs)->menu()->findChild<QAction *>(u"toggle"_qs)->text(), u"Activate");

    // Each toggle finds its own card afresh, because the one before may have rebuilt the grid.
    choose(u"Saleh"_qs, "toggle");
    choose(u"Ibrahim"_qs, "toggle");
    // Nobody holds a share: the card stays, without the notice.
    EXPECT_FALSE(screen->summaryCard()->isHidden());
    EXPECT_EQ(screen->summaryCard()->percentage()->text(), u"0.0%");
    EXPECT_FALSE(noticeShown());
}

TEST_F(PartnersScreenTest, deletingAsksFirstAndTheSearchFindsByEmail)
{
    add(u"Saleh"_qs, 60);
    PartnerDraft ibrahim;
    ibrahim.name = u"Ibrahim"_qs;
    ibrahim.contributionPercentage = 40;
    ibrahim.contributionAmount = 500;
    ibrahim.email = u"ibrahim@shop.test"_qs;
    // Added from a full draft because the helper above takes no email.
    repo().add(ibrahim);
    open();
    typeKeys(screen->page()->searchBar()->findChild<QLineEdit *>(), u"SHOP.T"_qs);
    // Settling inside the condition lets the search run between attempts.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return screen->partners().size() == 1;
    }));
    EXPECT_EQ(screen->partners().front().name, u"Ibrahim");
    // The totals are over every partner.
    EXPECT_DOUBLE_EQ(screen->summaryCard()->capital()->value(), 1500);

    choose(u"Ibrahim"_qs, "delete");
    // Declined the first time: both partners must still be there, and the same entry must be able
    // to ask again.
    answerDelete(window.get(), false, u"Are you sure you want to delete this partner?"_qs);
    EXPECT_EQ(repo().partners().size(), 2u);
    choose(u"Ibrahim"_qs, "delete");
    answerDelete(window.get(), true, u"Are you sure you want to delete this partner?"_qs);
    ASSERT_EQ(repo().partners().size(), 1u);
    // The search is still on and hides Saleh, so the repository is asked, not the grid.
    EXPECT_EQ(repo().partners().front().name, u"Saleh");
}

TEST_F(PartnersScreenTest, theSheetChecksTheFiguresAndAnUntouchedEditKeepsThem)
{
    PartnerDraft draft;
    draft.name = u"Saleh"_qs;
    // These figures have more decimals than the sheet shows: 1500.75 appears as 1501 and 33.33 as
    // 33.3. Saving the shown text back would lose the difference.
    draft.contributionAmount = 1500.75;
    draft.contributionPercentage = 33.33;
    draft.phone = u"0555"_qs;
    const QString id = repo().add(draft);
    open();

    // Pressing the card itself, not its menu, opens the sheet for editing.
    press(card(u"Saleh"_qs));
    PartnerFormSheet *edit = sheet();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->title()->text(), u"Edit Partner");
    EXPECT_EQ(edit->amountField()->controller()->text(), u"1501");
    EXPECT_EQ(edit->percentageField()->controller()->text(), u"33.3");
    // An emptied phone keeps the stored one.
    retype(edit->phoneField(), QString());
    press(edit->saveButton());
    // The sheet leaves the window after a successful save, so its absence is the sign that the
    // edit went through.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<PartnerFormSheet *>() == nullptr; }));
    const PartnerModel &kept = repo().partners().front();
    EXPECT_EQ(kept.id, id);
    // The stored figures are exact and not 1501 and 33.3: a field nobody touched does not
    // overwrite its value.
    EXPECT_DOUBLE_EQ(kept.contributionAmount, 1500.75);
    EXPECT_DOUBLE_EQ(kept.contributionPercentage, 33.33);
    EXPECT_EQ(kept.phone, u"0555"_qs);

    // Called without a partner, the same sheet adds a new one.
    screen->showAddEditSheet();
    PartnerFormSheet *adding = sheet();
    ASSERT_NE(adding, nullptr);
    EXPECT_EQ(adding->title()->text(), u"Add New Partner");
    // The name stays valid through all the cases, so a refusal can only come from the two figures.
    retype(adding->nameField(), u"Huda"_qs);
    const struct
    {
        QString amount, percentage;
        // No value means that the field must show no error, so each case also checks that the
        // blame falls on the right field alone.
        std::optional<QString> amountError, percentageError;
    } cases[] = {
        {u""_qs, u"10"_qs, u"This field is required"_qs, std::nullopt},
        {u"abc"_qs, u"10"_qs, u"Invalid value"_qs, std::nullopt},
        {u"100"_qs, u"0"_qs, std::nullopt, u"0.1 - 100"_qs},
        {u"100"_qs, u"100.5"_qs, std::nullopt, u"0.1 - 100"_qs},
        {u"100"_qs, u"x"_qs, std::nullopt, u"0.1 - 100"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.amount + u" / "_qs + c.percentage).toStdString());
        retype(adding->amountField(), c.amount);
        retype(adding->percentageField(), c.percentage);
        // Called directly rather than through the button, because its result tells whether the
        // sheet accepted the input.
        EXPECT_FALSE(adding->save());
        EXPECT_EQ(adding->amountField()->errorText(), c.amountError);
        EXPECT_EQ(adding->percentageField()->errorText(), c.percentageError);
        EXPECT_EQ(repo().partners().size(), 1u);
    }
    retype(adding->amountField(), u"250"_qs);
    // Just above the refused 0, and stored as 0.05 without being rounded to the one decimal that
    // the edit sheet shows.
    retype(adding->percentageField(), u"0.05"_qs);
    EXPECT_TRUE(adding->save());
    ASSERT_EQ(repo().partners().size(), 2u);
    // New partners go to the end of the list, so the last one is Huda.
    EXPECT_DOUBLE_EQ(repo().partners().back().contributionPercentage, 0.05);
    EXPECT_EQ(repo().partners().back().status, PartnerStatus::active);
}
