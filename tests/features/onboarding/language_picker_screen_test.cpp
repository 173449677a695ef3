/*
 * Drives the language picker with simulated mouse and key events and checks what a choice leaves
 * behind in the notifier, the signal and the preferences. Picker wraps a shown screen, and its own
 * listener copies the notifier's locale and direction at the moment languageChosen fires, so a
 * test can tell that the language was set before the announcement and not just after it. The tests
 * build the scope first and the Picker second, because the screen works on the scope's notifier.
 * The last cases cover a store that refuses writes and the order of the cards on screen.
 */
#include "features/onboarding/ui/screens/language_picker_screen.h"

#include "core/l10n/locale_notifier.h"
#include "features/onboarding/ui/widgets/language_card.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {

// Preferences that read as empty and refuse every write, as a read-only settings file does.
class UnwritablePreferences : public Preferences
{
public:
    std::optional<QString> string(const QString &) const override { return std::nullopt; }
    // Throws on the write itself, so a choice reaches the failure path while reads still look like
    // a first start.
    void setString(const QString &, const QString &) override { throw std::runtime_error("preferences unwritable"); }
    void remove(const QString &) override {}
    bool contains(const QString &) const override { return false; }
};

struct Picker
{
    // The spy is attached in the initializer list, before the screen is shown, so no announcement
    // can be missed.
    explicit Picker(AppScope &scope) : screen(scope), spy(&screen, &LanguagePickerScreen::languageChosen)
    {
        screen.resize(400, 800);
        screen.show();
        // What the listeners of the choice see at the moment it is announced.
        QObject::connect(&screen, &LanguagePickerScreen::languageChosen, &screen, [this, &scope] {
            // Copied inside the signal: reading the notifier after the click would also pass if
            // the language were set only after the announcement.
            languageWhenAnnounced = scope.localeNotifier().locale();
            rtlWhenAnnounced = scope.localeNotifier().isRtl();
        });
    }
    // Gives null when no card has that object name, so a renamed card shows up here first.
    LanguageCard *card(const char *name) const { return screen.findChild<LanguageCard *>(QString::fromLatin1(name)); }

    // Must stay declared before the spy, which is constructed from its address.
    LanguagePickerScreen screen;
    QSignalSpy spy;
    // Stays nullopt until the signal fires, so "never announced" differs from "announced with no
    // locale" only through the spy's count.
    std::optional<QString> languageWhenAnnounced;
    bool rtlWhenAnnounced = false;
};

} // namespace

TEST(LanguagePickerScreen, aCardSetsTheLanguageAndDirectionBeforeAnnouncingAndSavesIt)
{
    struct Case
    {
        const char *card;
        QString language;
        bool rtl;
    };
    const Case cases[] = {{"languageCardArabic", u"ar"_qs, true}, {"languageCardEnglish", u"en"_qs, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        TestScope scope;
        // Start from the other language, so the direction really switches.
        scope.appScope().localeNotifier().setLocale(c.rtl ? u"en"_qs : u"ar"_qs);
        Picker picker(scope.appScope());
        ASSERT_NE(picker.card(c.card), nullptr);
        QTest::mouseClick(picker.card(c.card), Qt::LeftButton);

        // One click announces once; a second emission would make listeners act twice.
        EXPECT_EQ(picker.spy.count(), 1);
        EXPECT_EQ(picker.languageWhenAnnounced, c.language);
        EXPECT_EQ(picker.rtlWhenAnnounced, c.rtl);
        EXPECT_EQ(scope.preferences().string(u"locale"_qs), c.language);
        // A second notifier over the same preferences stands for the next start: it knows only
        // what was saved, so this fails if the choice lived in memory alone.
        LocaleNotifier nextStart(scope.preferences());
        nextStart.load();
        EXPECT_EQ(nextStart.locale(), c.language);
    }
}

TEST(LanguagePickerScreen, theKeyboardChoosesTheFocusedCard)
{
    TestScope scope;
    Picker picker(scope.appScope());
    LanguageCard *english = picker.card("languageCardEnglish");
    // The key event is sent to the card itself, and Space then has to act as a click would.
    english->setFocus();
    QTest::keyClick(english, Qt::Key_Space);
    EXPECT_EQ(picker.spy.count(), 1);
    EXPECT_EQ(scope.appScope().localeNotifier().locale(), u"en"_qs);
}

TEST(LanguagePickerScreen, aPressDraggedOffTheCardIsCancelled)
{
    TestScope scope;
    Picker picker(scope.appScope());
    LanguageCard *arabic = picker.card("languageCardArabic");
    QTest::mousePress(arabic, Qt::LeftButton);
    EXPECT_TRUE(arabic->isDown());
    // Half the width keeps the point level with the card's middle, and 40 below its height puts it
    // clearly outside, in the card's own coordinates.
    const QPoint outside(arabic->width() / 2, arabic->height() + 40);
    QTest::mouseMove(arabic, outside);
    EXPECT_FALSE(arabic->isDown());
    QTest::mouseRelease(arabic, Qt::LeftButton, {}, outside);

    EXPECT_FALSE(arabic->isDown());
    EXPECT_EQ(picker.spy.count(), 0);
    // Neither memory nor storage has a language, so the cancelled press left the picker as it was
    // at the start.
    EXPECT_EQ(scope.appScope().localeNotifier().locale(), std::nullopt);
    EXPECT_FALSE(scope.preferences().contains(u"locale"_qs));
}

TEST(LanguagePickerScreen, anUnwritablePreferenceStillSwitchesTheLanguageForThisRun)
{
    QTemporaryDir dir;
    // Built by hand instead of through TestScope, to put the refusing preferences in place of
    // working ones.
    AppScope appScope(dir.path(), std::make_unique<UnwritablePreferences>(), std::make_unique<MemorySecureStore>());
    Picker picker(appScope);
    QTest::mouseClick(picker.card("languageCardEnglish"), Qt::LeftButton);
    EXPECT_EQ(picker.spy.count(), 1);
    // The failed save must not escape the click handler or hold back the signal: the language is
    // already switched when listeners hear of it.
    EXPECT_EQ(picker.languageWhenAnnounced, u"en"_qs);
}

TEST(LanguagePickerScreen, arabicComesFirstInTheReadingDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        TestScope scope;
        Picker picker(scope.appScope());
        picker.screen.setLayoutDirection(direction);
        // Applies the new direction at once; the card positions read below would otherwise be
        // those of the earlier layout.
        picker.screen.layout()->activate();
        const int arabic = picker.card("languageCardArabic")->geometry().center().x();
        const int english = picker.card("languageCardEnglish")->geometry().center().x();
        // Left to right puts Arabic at the smaller x, right to left at the larger one, so the
        // comparison has to flip with the direction.
        EXPECT_EQ(arabic < english, direction == Qt::LeftToRight);
        EXPECT_EQ(picker.card("languageCardArabic")->width(), picker.card("languageCardEnglish")->width());
    }
}
