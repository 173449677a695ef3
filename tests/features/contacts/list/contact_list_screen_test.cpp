/*
 * Opens the contact list through the router on four stored contacts and checks filtering,
 * searching, swiping to delete, navigation and the Arabic layout. Each test opens the list, waits
 * until it has left its loading view, then acts on its chips, search bar, cards or menu. The list
 * updates some time after an action, so expected rows are polled for with shows() rather than read
 * once. Deletes are followed further, into the stored contacts and the queue of changes to sync.
 */
#include "features/contacts/ui/screens/contact_list_screen.h"

#include "../contact_screen_fixture.h"
#include "features/contacts/providers/contact_search.h"
#include "features/contacts/providers/contact_type_filter.h"
#include "features/contacts/ui/widgets/contact_avatar.h"
#include "features/contacts/ui/widgets/contact_card.h"
#include "features/contacts/ui/widgets/contact_role_badge.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_text.h"
#include "sync_queue_table.h"

#include <QMenu>
#include <QMouseEvent>

namespace {

class ContactListScreenTest : public ContactScreenFixture
{
protected:
    // The base class's SetUp has to be called by hand, as this one overrides it, and it runs
    // before the first contact is stored.
    void SetUp() override
    {
        ContactScreenFixture::SetUp();
        // The flags are customer, supplier and employee. Between them the four contacts cover no
        // role, one role and two roles, a positive, a negative and a zero balance, a missing phone
        // and an empty name.
        store(u"c-zaid"_qs, u"Zaid Stores"_qs, u"0551234567"_qs, true, false, false, 1250.5, u"41"_qs);
        store(u"c-amal"_qs, u"Amal"_qs, std::nullopt, false, true, true, -300);
        store(u"c-both"_qs, u"Both Ways"_qs, u"0559990000"_qs, true, true, false, 0);
        store(u"c-none"_qs, QString(), std::nullopt, false, false, false, 0);
    }

    ContactListScreen *list() const { return window.findChild<ContactListScreen *>(); }
    // True for every view but the loading one, so a list that came up empty counts as shown too.
    bool listShown()
    {
        return waitUntil([&] {
            return list() && list()->isVisible() && list()->page()->view() != SearchableListPage::View::loading;
        });
    }
    // The ids in the order of the rows. Empty in any view other than the rows, so on its own an
    // empty result does not say why nothing is there.
    QStringList shownIds()
    {
        QStringList ids;
        if (list()->page()->view() == SearchableListPage::View::rows)
            for (const Contact &c : list()->rows())
                ids << c.id;
        return ids;
    }
    // Compares the order as well as the ids.
    bool shows(const QStringList &ids)
    {
        return waitUntil([&] { return listShown() && shownIds() == ids; });
    }
    // Cards are found by object name, for example "contactCard:c-zaid". Null when the contact has
    // no card at the moment, so look it up again after the list changes.
    ContactCard *card(const QString &id) { return window.findChild<ContactCard *>(u"contactCard:"_qs + id); }
    // Replaces whatever was typed before: select all and Backspace empty the field, then the new
    // text goes in key by key. An empty text just clears the search. The debounce is set to 0 so
    // that the test need not sit out the delay.
    void search(const QString &text)
    {
        VSearchBar *bar = list()->page()->searchBar();
        bar->setDebounce(std::chrono::milliseconds(0));
        bar->lineEdit()->selectAll();
        QTest::keyClick(bar->lineEdit(), Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(bar->lineEdit(), text);
    }
    // Gives the first selected chip in this order, or an empty string when none is selected.
    QString selectedChip()
    {
        for (const char *key : {"all", "customer", "supplier", "employee"})
            if (list()->chip(QString::fromLatin1(key))->isSelected())
                return QString::fromLatin1(key);
        return {};
    }
    // Drags the card's surface towards the start by the distance, as a finger or a mouse would.
    void swipe(ContactCard *c, int distance)
    {
        QWidget *surface = c->surface();
        const QPoint from(surface->width() - 20, surface->height() / 2);
        // The start is on the left in a left-to-right layout, so the drag is negative there and
        // positive in a right-to-left one.
        const int towardsStart = surface->isRightToLeft() ? distance : -distance;
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        // Four moves make it a drag rather than a jump: a distance of 100 goes through -25, -50,
        // -75 and -100 in a left-to-right layout.
        for (int step = 1; step <= 4; ++step) {
            // A move is caused by no button, hence NoButton, but the left one is listed as held
            // down. That is how a widget tells a drag from a mere hover.
            QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(towardsStart * step / 4, 0)),
                             surface->mapToGlobal(QPointF(from + QPoint(towardsStart * step / 4, 0))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &move);
        }
        // Let go where the last move ended, so the release adds no distance.
        QTest::mouseRelease(surface, Qt::LeftButton, {}, from + QPoint(towardsStart, 0));
    }
};

} // namespace

TEST_F(ContactListScreenTest, theChipsFilterByRoleAndASecondTapShowsEveryoneAgain)
{
    open(u"/contacts"_qs);
    // Byte order: the empty name first, then capitals.
    ASSERT_TRUE(shows({u"c-none"_qs, u"c-amal"_qs, u"c-both"_qs, u"c-zaid"_qs}));
    EXPECT_EQ(selectedChip(), u"all"_qs);
    EXPECT_EQ(list()->title()->text(), u"Contacts"_qs);

    // One press, with the rows and the selected chip expected after it.
    struct Step
    {
        const char *chip;
        QStringList ids;
        const char *selected;
    };
    // The steps run on the same screen, so their order matters. The second presses the chip the
    // first one selected and thereby turns the filter off; the later ones go straight from one
    // role to another.
    const Step steps[] = {
        {"customer", {u"c-both"_qs, u"c-zaid"_qs}, "customer"},
        {"customer", {u"c-none"_qs, u"c-amal"_qs, u"c-both"_qs, u"c-zaid"_qs}, "all"},
        {"supplier", {u"c-amal"_qs, u"c-both"_qs}, "supplier"},
        {"employee", {u"c-amal"_qs}, "employee"},
        {"all", {u"c-none"_qs, u"c-amal"_qs, u"c-both"_qs, u"c-zaid"_qs}, "all"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.chip);
        press(list()->chip(QString::fromLatin1(s.chip)));
        EXPECT_TRUE(shows(s.ids));
        EXPECT_EQ(selectedChip(), QString::fromLatin1(s.selected));
    }
}

TEST_F(ContactListScreenTest, aSearchThatFindsNothingOffersToAddAContact)
{
    open(u"/contacts"_qs);
    ASSERT_TRUE(listShown());
    // This matches only the phone 0559990000, which shows that the search looks at phone numbers
    // and not just at names.
    search(u"0559"_qs);
    ASSERT_TRUE(shows({u"c-both"_qs}));
    search(u"nobody"_qs);
    // Waits for the empty view itself. shows() with no ids would be content with any view that is
    // neither loading nor rows.
    ASSERT_TRUE(waitUntil([&] { return list()->page()->view() == SearchableListPage::View::empty; }));
    VEmptyState *empty = list()->page()->emptyState();
    EXPECT_EQ(empty->title(), u"No contacts found"_qs);
    EXPECT_EQ(empty->actionLabel(), u"Add Contact"_qs);
    press(empty->findChild<QWidget *>(u"emptyStateAction"_qs));
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/contacts/add"_qs; }));
}

TEST_F(ContactListScreenTest, theSearchAndTheRoleOutliveTheScreenAndTheBarShowsTheKeptText)
{
    open(u"/contacts"_qs);
    ASSERT_TRUE(listShown());
    // The role leaves two contacts, c-amal and c-both, and the text narrows them to one. Losing
    // either filter on the way back would therefore change the rows or the controls checked below.
    press(list()->chip(u"supplier"_qs));
    search(u"Am"_qs);
    ASSERT_TRUE(shows({u"c-amal"_qs}));

    router->go(u"/more"_qs);
    settle();
    router->go(u"/contacts"_qs);
    settle();
    ASSERT_TRUE(shows({u"c-amal"_qs}));
    EXPECT_EQ(list()->page()->searchBar()->text(), u"Am"_qs) << "the list never filters by a text the user cannot see";
    EXPECT_EQ(selectedChip(), u"supplier"_qs);
    // The text and the role are held by services of the app scope, not by the screen, which is how
    // they survive the visit to another page.
    EXPECT_EQ(scope.appScope().service<ContactSearch>().text(), u"Am"_qs);
    EXPECT_EQ(scope.appScope().service<ContactTypeFilter>().type(), u"supplier"_qs);
}

TEST_F(ContactListScreenTest, aCardShowsItsLetterPhoneRolesAndABalanceColouredBySign)
{
    open(u"/contacts"_qs);
    ASSERT_TRUE(shows({u"c-none"_qs, u"c-amal"_qs, u"c-both"_qs, u"c-zaid"_qs}));
    // Taken from the theme the list itself uses, so the expected colours match what is drawn.
    const AppColorScheme &colors = AppTheme::of(list()).colorScheme;
    // What one card should show for one contact.
    struct Row
    {
        const char *id;
        const char *letter;
        const char *phone; // nullptr: none shown
        QStringList badges;
        const char *amount;
        QColor color;
    };
    // The amounts have a thousands separator and two decimals: 1250.5 becomes "1,250.50". A
    // contact without a name gets "?" as its letter.
    const Row rows[] = {
        {"c-zaid", "Z", "0551234567", {u"Customer"_qs}, "1,250.50", ContactCard::positiveBalance},
        {"c-amal", "A", nullptr, {u"Supplier"_qs, u"Employee"_qs}, "-300.00", colors.error},
        {"c-both", "B", "0559990000", {u"Customer"_qs, u"Supplier"_qs}, "0.00", colors.onSurfaceVariant},
        {"c-none", "?", nullptr, {}, "0.00", colors.onSurfaceVariant},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        ContactCard *c = card(QString::fromLatin1(r.id));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->avatar()->letter(), QString::fromLatin1(r.letter));
        // A card without a phone has no phone text at all, so its presence is compared before its
        // content is read.
        EXPECT_EQ(c->phoneText() != nullptr, r.phone != nullptr);
        if (r.phone) {
            EXPECT_EQ(c->phoneText()->text(), QString::fromLatin1(r.phone));
        }
        QStringList badges;
        for (ContactRoleBadge *b : c->findChildren<ContactRoleBadge *>())
            badges << b->label();
        // The order counts too: supplier comes before employee on a card with both.
        EXPECT_EQ(badges, r.badges);
        EXPECT_EQ(c->balanceText()->text(), QString::fromLatin1(r.amount));
        EXPECT_EQ(c->balanceText()->resolvedStyle().color, r.color);
    }
}

TEST_F(ContactListScreenTest, aSwipeOnlyAsksAndTheCardGoesOnlyWhenTheContactIsDeleted)
{
    open(u"/contacts"_qs);
    ASSERT_TRUE(listShown());
    // Too short a drag asks nothing.
    swipe(card(u"c-zaid"_qs), ContactCard::swipeThreshold / 3);
    // Gives a dialog the time to appear, so that finding none means something.
    settle();
    EXPECT_FALSE(dialog());

    // Just past the threshold, which is enough to bring up the question.
    swipe(card(u"c-zaid"_qs), ContactCard::swipeThreshold + 20);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->title(), u"Delete"_qs);
    EXPECT_EQ(dialog()->message(), u"Are you sure you want to delete this contact?"_qs);
    EXPECT_TRUE(dialog()->isDestructive());
    EXPECT_EQ(card(u"c-zaid"_qs)->swipeOffset(), 0) << "the card springs back while the dialog asks";
    // After a refusal the contact, its card and the quiet snack bar are all checked, since a swipe
    // must change nothing by itself.
    answer(false);
    EXPECT_TRUE(stored(u"c-zaid"_qs));
    EXPECT_TRUE(card(u"c-zaid"_qs));
    EXPECT_FALSE(VSnackBar::shown(&window));

    // The same card is swiped again, which also shows that it still reacts after a cancelled
    // delete.
    swipe(card(u"c-zaid"_qs), ContactCard::swipeThreshold + 20);
    answer(true);
    EXPECT_TRUE(snackSays(u"Contact deleted"_qs));
    EXPECT_TRUE(shows({u"c-none"_qs, u"c-amal"_qs, u"c-both"_qs}));
    EXPECT_FALSE(stored(u"c-zaid"_qs));
    const std::vector<SyncQueueData> queued = queuedChanges(scope);
    ASSERT_EQ(queued.size(), 1u);
    // The queued request names the contact by the "41" it was stored with in SetUp, not by its
    // local id c-zaid.
    EXPECT_EQ(queued[0].endpoint, u"/contacts/41"_qs);
    EXPECT_EQ(queued[0].method, u"DELETE"_qs);
}

TEST_F(ContactListScreenTest, aDeleteThatFailsSaysSoAndKeepsTheCard)
{
    open(u"/contacts"_qs);
    ASSERT_TRUE(listShown());
    // With the queue refusing inserts, the delete cannot be recorded for the sync. The contact
    // must then stay stored as well, so the two never disagree.
    refuseQueueInserts(scope);
    (void)list()->confirmDelete(*stored(u"c-zaid"_qs));
    answer(true);
    // The message is the sign that the delete has run its course; the contact and the card are
    // looked at only after it.
    ASSERT_TRUE(waitUntil([&] { return VSnackBar::shown(&window) != nullptr; }));
    EXPECT_TRUE(VSnackBar::shown(&window)->text().startsWith(u"Error: "_qs));
    EXPECT_TRUE(stored(u"c-zaid"_qs));
    EXPECT_TRUE(card(u"c-zaid"_qs));
}

TEST_F(ContactListScreenTest, theCardsTheAddButtonAndTheMenuLeadToTheirScreens)
{
    open(u"/contacts"_qs);
    ASSERT_TRUE(listShown());
    // A press without a drag on the same surface that takes swipes opens the contact.
    press(card(u"c-amal"_qs)->surface());
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/contacts/detail/c-amal"_qs; }));
    router->go(u"/contacts"_qs);
    settle();
    // The list has to be up again after each return before its buttons can be pressed.
    ASSERT_TRUE(listShown());
    press(list()->addButton());
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/contacts/add"_qs; }));
    router->go(u"/contacts"_qs);
    settle();
    ASSERT_TRUE(listShown());
    // The entries are used by position below, so their number and texts are checked first.
    const QList<QAction *> entries = list()->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), u"Import Contacts"_qs);
    EXPECT_EQ(entries[1]->text(), u"Export Contacts"_qs);
    entries[0]->trigger();
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/contacts/import"_qs; }));
    // Being able to pop tells a pushed page from one that replaced the list.
    EXPECT_TRUE(router->canPop()) << "the import opens over the list";
    router->pop();
    settle();
    // Asked of the list again after the return, rather than taken from the entries read before the
    // navigation.
    list()->menu()->actions()[1]->trigger();
    ASSERT_TRUE(waitUntil([&] { return router->currentPath() == u"/contacts/export"_qs; }));
}

TEST_F(ContactListScreenTest, theArabicListReadsRightToLeft)
{
    // Set before the list is opened, and undone by the destructor however the test ends, because
    // the direction applies to the whole application.
    struct RightToLeft
    {
        RightToLeft() { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }
        ~RightToLeft() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    } arabic;
    open(u"/contacts"_qs);
    ASSERT_TRUE(listShown());
    EXPECT_EQ(list()->title()->text(), u"جهات الاتصال"_qs);
    EXPECT_EQ(list()->chip(u"supplier"_qs)->label(), u"الموردون"_qs);
    ContactCard *c = card(u"c-zaid"_qs);
    ASSERT_TRUE(c);
    // The avatar sits at the start, which is the right in Arabic.
    const int avatarX = c->avatar()->mapTo(c, QPoint()).x();
    const int balanceX = c->balanceText()->mapTo(c, QPoint()).x();
    EXPECT_GT(avatarX, balanceX);
    // This contact is a customer only, so the first badge found is its single one.
    EXPECT_EQ(c->findChild<ContactRoleBadge *>()->label(), u"عميل"_qs);
    // Every role's Arabic word is drawn whole, never cut by the ellipsis.
    for (ContactCard *any : list()->findChildren<ContactCard *>())
        for (ContactRoleBadge *badge : any->findChildren<ContactRoleBadge *>()) {
            // elidedText gives the text back unchanged when it fits the width, and a shortened one
            // ending in an ellipsis when it does not. Equality therefore proves that the word fits
            // its pill.
            const QRectF room = VPill::contentBox(QRectF(badge->rect()), 8, 2);
            EXPECT_EQ(QFontMetricsF(badge->font()).elidedText(badge->label(), Qt::ElideRight, room.width()),
                      badge->label());
        }
}
