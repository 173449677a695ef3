/*
 * Drives the saved-filter strip, the save sheet and the manage sheet against a test database,
 * checking both what the widgets show and what ends up in the stored rows. The fixture chains
 * database, repository, controller and list; widgets are built on the list or the controller, and
 * a write comes back through the list's state. That path is asynchronous, so the tests wait on a
 * condition before they look at rows or at widgets that depend on them. Widgets are found by
 * object name, and a preset's row by the filter's id. The subtitle test stands apart: it works on
 * values alone, with a moment of its own as now.
 */
#include "core/theme/app_motion.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/saved_filters_list.h"
#include "shared/filters/saved_filters_repository.h"
#include "shared/filters/ui/manage_saved_filters_sheet.h"
#include "shared/filters/ui/save_filter_sheet.h"
#include "shared/filters/ui/saved_filter_glyphs.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text_field.h"

#include "../widgets/widget_host.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVariantAnimation>

namespace {
const QString orders = QStringLiteral("orders");
const QString paidJson = QStringLiteral(R"({"paid":"yes"})");

class SavedFiltersViewsTest : public ::testing::Test
{
protected:
    // The list is dereferenced unchecked, so the controller must have one for this screen key;
    // create() writes under the same key, which is why its presets turn up here.
    SavedFiltersList &list() { return *controller.list(orders); }
    // Waits for the list's first read. Before it, an empty strip would prove nothing, as the
    // presets might just not have arrived.
    bool loaded()
    {
        return waitUntil([&] { return list().state().loaded; });
    }
    // Saves through the controller and returns the new id only once the list's state holds a
    // filter with it. Awaiting the write alone would not do: the strip is built on the list, so a
    // test could still meet the old presets right after the write.
    QString create(const QString &name, const QString &json, std::optional<SavedFilterIcon> icon = std::nullopt,
                   std::optional<QColor> color = std::nullopt)
    {
        const QString id = await(controller.create(orders, name, json, icon, color));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // has to return the id.
        EXPECT_TRUE(waitUntil([&] {
            for (const SavedFilter &f : list().state().filters)
                if (f.id() == id)
                    return true;
            return false;
        }));
        return id;
    }
    // Reads the stored row past the list and the controller, so an assertion on it is about the
    // database and not about state kept in memory. The id must exist, since the first row is taken
    // without looking at the count.
    SqlRow row(const QString &id)
    {
        return await(scope.database().rawSelect(QStringLiteral("SELECT * FROM saved_filters WHERE id = ?"), {id}))
            .at(0);
    }
    // Counts the presets of every screen, not just those of orders; the tests start from an empty
    // table, so 1 and 0 can be compared directly.
    int rowCount()
    {
        return int(await(scope.database().rawSelect(QStringLiteral("SELECT id FROM saved_filters"), {})).size());
    }
    // Polls the window's whole tree for a child of type T; a null name matches any object name.
    // The outcome of the wait is dropped and null is returned when nothing turned up in time, so
    // callers assert on the pointer before using it.
    template <class T> T *waitForChild(const QString &name = QString())
    {
        T *found = nullptr;
        waitUntil([&] {
            found = host.window().findChild<T *>(name);
            return found != nullptr;
        });
        return found;
    }
    // The named entry of a preset row's menu.
    QAction *menuEntry(const QString &filterId, const QString &value)
    {
        // The row is looked up on each call, as pinning replaces the "pin" entry with "unpin" and
        // a kept pointer could go stale. Null comes back both when the row is not there yet and
        // when it has no such entry; the waits below poll on exactly that.
        QWidget *rowWidget = host.window().findChild<QWidget *>(QStringLiteral("presetRow_") + filterId);
        return rowWidget ? rowWidget->findChild<QAction *>(QStringLiteral("preset_") + value) : nullptr;
    }

    // The order of these members matters: each is built from the one before it, and destruction
    // runs backwards, so the host goes before the controller, the repository and the database.
    TestScope scope;
    SavedFiltersRepository repo{scope.database()};
    SavedFiltersController controller{repo};
    WidgetHost host;
};
} // namespace

// Walks the strip through its states: nothing to show, save alone, presets with manage, then an
// active preset. The flag given to setCurrent decides the save chip, while the presets in the list
// decide the manage chip.
TEST_F(SavedFiltersViewsTest, stripShowsSaveOnlyWithSomethingToSaveAndManageOnlyWithPresets)
{
    int saves = 0, manages = 0;
    std::vector<QString> applied;
    // The callbacks come in the order apply, save, manage, and capture the counters by reference,
    // so those are declared before the strip.
    auto *strip = host.show(new SavedFiltersStrip(list(), {[&](const SavedFilter &f) { applied.push_back(f.id()); },
                                                           [&] { ++saves; }, [&] { ++manages; }}),
                            400);
    ASSERT_TRUE(loaded());
    EXPECT_FALSE(strip->isVisible()) << "no presets and nothing to save";

    strip->setCurrent(paidJson, true);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_NE(strip->findChild<QAbstractButton *>(QStringLiteral("saveFilterChip")), nullptr);
    EXPECT_EQ(strip->findChild<QAbstractButton *>(QStringLiteral("manageFiltersChip")), nullptr);
    QTest::mouseClick(strip->findChild<QAbstractButton *>(QStringLiteral("saveFilterChip")), Qt::LeftButton);
    EXPECT_EQ(saves, 1);

    const QString id = create(QStringLiteral("Paid"), paidJson);
    // With the flag false the save chip goes, but the strip stays visible because there is now one
    // preset to offer.
    strip->setCurrent(QStringLiteral("{}"), false);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->findChild<QAbstractButton *>(QStringLiteral("saveFilterChip")), nullptr);
    ASSERT_EQ(strip->presetChips().size(), 1);
    QAbstractButton *chip = strip->presetChips()[0];
    EXPECT_FALSE(chip->property("active").toBool());
    // The click just reports the preset through the callback. Marking it active is left to the
    // next setCurrent, which the test calls in the screen's place.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(applied, std::vector<QString>{id});
    QTest::mouseClick(strip->findChild<QAbstractButton *>(QStringLiteral("manageFiltersChip")), Qt::LeftButton);
    EXPECT_EQ(manages, 1);

    // The screen applied it: its JSON is now the stored text, character for character.
    strip->setCurrent(paidJson, true);
    EXPECT_TRUE(strip->presetChips()[0]->property("active").toBool());
    // The same JSON value with one space more after the colon. The chip loses its mark because
    // texts are compared, not parsed values, so whoever writes the current filter must format it
    // as it was stored.
    strip->setCurrent(QStringLiteral(R"({"paid": "yes"})"), true);
    EXPECT_FALSE(strip->presetChips()[0]->property("active").toBool());
}

// Covers both ways a sheet can end: submitted with a name, icon and colour, or cancelled.
TEST_F(SavedFiltersViewsTest, saveSheetNeedsANameAndHandsItBackTrimmed)
{
    host.show(new QWidget, 400);
    host.window().resize(400, 700);
    // Two layers of optional: the outer one says whether the sheet has answered at all, the inner
    // one whether the answer is a result or a cancel. An empty outer value therefore means the
    // sheet is still open.
    std::optional<std::optional<SaveFilterResult>> answer;
    SaveFilterSheet *sheet = SaveFilterSheet::open(&host.window(), std::nullopt, QStringLiteral("   "));
    QObject::connect(sheet, &SaveFilterSheet::finished, &host.window(),
                     [&](std::optional<SaveFilterResult> r) { answer = r; });
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("saveFilterTitle"))->text(), QStringLiteral("Save filter"));
    QLineEdit *name = sheet->nameField()->lineEdit();
    EXPECT_EQ(name->text(), QStringLiteral("   ")) << "the suggested name";
    EXPECT_FALSE(sheet->submitButton()->isEnabled());
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(answer) << "done does nothing while the name is blank";

    name->setFocus();
    // The typed text ends in two blanks, so the plain "Paid" expected below shows that the sheet
    // trims the name it hands back.
    QTest::keyClicks(name, QStringLiteral("Paid  "));
    EXPECT_TRUE(sheet->submitButton()->isEnabled());
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("iconSwatch_bolt")), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("colorSwatch_4")), Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->name, QStringLiteral("Paid"));
    ASSERT_TRUE((*answer)->icon);
    EXPECT_EQ((*answer)->icon->glyph, QStringLiteral("bolt"));
    // Compared with the alpha byte included: 0xFF in front means the colour is fully opaque.
    EXPECT_EQ((*answer)->color->rgba(), 0xFFEF4444u);

    // Tapping outside a second sheet cancels it.
    std::optional<std::optional<SaveFilterResult>> second;
    SaveFilterSheet *other = SaveFilterSheet::open(&host.window());
    QObject::connect(other, &SaveFilterSheet::finished, &host.window(),
                     [&](std::optional<SaveFilterResult> r) { second = r; });
    // The first sheet may still be among the window's children, so the last one found is taken as
    // the newest. The point (5, 5) lies in the top left corner, above the panel that sits at the
    // bottom of the window.
    QWidget *barrier = host.window().findChildren<QWidget *>(QStringLiteral("vSheet")).last();
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    // Answered, but with an empty inner value: the two checks together tell a cancel from a sheet
    // that never finished.
    ASSERT_TRUE(second);
    EXPECT_FALSE(*second);
}

// Clearing has to reach the database as NULL. An update that took "no icon" for "icon unchanged"
// would pass on the name and fail on the two columns.
TEST_F(SavedFiltersViewsTest, editingToNoIconAndNoColourClearsThemInTheStore)
{
    host.show(new QWidget, 400);
    host.window().resize(400, 800);
    // Starts with both an icon and a colour set, as there would otherwise be nothing to clear.
    const QString id =
        create(QStringLiteral("Big"), paidJson, SavedFilterIcon::presets()[3], SavedFilterGlyphs::presetColors()[2]);
    ManageSavedFiltersSheet::open(&host.window(), controller, orders);
    ASSERT_TRUE(waitUntil([&] { return menuEntry(id, QStringLiteral("edit")) != nullptr; }));
    menuEntry(id, QStringLiteral("edit"))->trigger();
    auto *sheet = waitForChild<SaveFilterSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("saveFilterTitle"))->text(), QStringLiteral("Edit filter"));
    EXPECT_TRUE(
        sheet->findChild<QAbstractButton *>(QStringLiteral("iconSwatch_attach_money"))->property("selected").toBool());
    // Colour swatches are numbered from 1, with "none" standing in front of them, so
    // presetColors()[2] is colorSwatch_3.
    EXPECT_TRUE(sheet->findChild<QAbstractButton *>(QStringLiteral("colorSwatch_3"))->property("selected").toBool());

    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("iconSwatch_none")), Qt::LeftButton);
    QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("colorSwatch_none")), Qt::LeftButton);
    QLineEdit *name = sheet->nameField()->lineEdit();
    // Without selecting first, the keys would be added to the old name instead of replacing it.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral(" Bigger "));
    QTest::mouseClick(sheet->submitButton(), Qt::LeftButton);

    // The sheet is submitted without a future to await, so the row is read again and again until
    // the new, trimmed name is in it.
    ASSERT_TRUE(waitUntil([&] { return row(id).text(u"name") == QStringLiteral("Bigger"); }));
    // An SQL NULL is read as std::monostate. The icon on the next line is checked without a wait
    // of its own, so it has to be written no later than the colour.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<std::monostate>(row(id).value(u"color_value")); }));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row(id).value(u"icon_code_point")));
    EXPECT_NE(host.window().findChild<ManageSavedFiltersSheet *>(), nullptr) << "the manage sheet stays open";
}

// The code point 0x1234 belongs to no preset icon, so the sheet reports no icon and selects the
// first swatch. The filter is built in memory and never stored, which is enough because the sheet
// takes a filter by value of its fields and needs no controller.
TEST_F(SavedFiltersViewsTest, anUnknownStoredIconOpensWithTheNoneSwatch)
{
    host.show(new QWidget, 400);
    const SavedFilter odd(QStringLiteral("x"), QStringLiteral("Odd"), 0x1234, std::nullopt, paidJson, false,
                          std::nullopt);
    SaveFilterSheet *sheet = SaveFilterSheet::open(&host.window(), odd);
    EXPECT_FALSE(sheet->icon());
    EXPECT_TRUE(sheet->iconSwatches().first()->property("selected").toBool());
    EXPECT_TRUE(sheet->colorSwatches().first()->property("selected").toBool());
    EXPECT_EQ(sheet->submitButton()->label(), QStringLiteral("Update"));
    sheet->cancel();
}

// The sheet is opened while there are no presets, so the row that appears after create() also
// shows that an open sheet follows the list.
TEST_F(SavedFiltersViewsTest, manageSheetPinsAndDeletesOnlyOnAYes)
{
    host.show(new QWidget, 400);
    host.window().resize(400, 800);
    auto *manage = ManageSavedFiltersSheet::open(&host.window(), controller, orders);
    ASSERT_TRUE(
        waitUntil([&] { return manage->findChild<QLabel *>(QStringLiteral("manageFiltersEmpty")) != nullptr; }));
    EXPECT_EQ(manage->findChild<QLabel *>(QStringLiteral("manageFiltersEmpty"))->text(),
              QStringLiteral("No saved filters yet"));

    const QString id = create(QStringLiteral("Paid"), paidJson);
    ASSERT_TRUE(waitUntil([&] { return menuEntry(id, QStringLiteral("pin")) != nullptr; }));
    EXPECT_EQ(menuEntry(id, QStringLiteral("pin"))->text(), QStringLiteral("Pin"));
    menuEntry(id, QStringLiteral("pin"))->trigger();
    // The entry's name changes with the state, so waiting for "unpin" is waiting for the pin to
    // have come back to the sheet; the stored flag can then be read at once.
    ASSERT_TRUE(waitUntil([&] { return menuEntry(id, QStringLiteral("unpin")) != nullptr; }));
    EXPECT_EQ(menuEntry(id, QStringLiteral("unpin"))->text(), QStringLiteral("Unpin"));
    EXPECT_EQ(row(id).integer(u"is_pinned"), 1);

    menuEntry(id, QStringLiteral("delete"))->trigger();
    auto *dialog = waitForChild<VConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Delete filter?"));
    EXPECT_EQ(dialog->message(), QStringLiteral("\"Paid\" will be permanently deleted."));
    dialog->dismiss();
    // Gives anything the dismissal may have queued a chance to run before the rows are counted.
    QApplication::processEvents();
    EXPECT_EQ(rowCount(), 1) << "dismissing deletes nothing";

    // The dismissed dialog has to be gone first, or waitForChild would find it again and the
    // confirm below would go to a dialog that was already answered.
    waitUntil([&] { return host.window().findChild<VConfirmDialog *>() == nullptr; });
    menuEntry(id, QStringLiteral("delete"))->trigger();
    dialog = waitForChild<VConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->confirm();
    // The row disappears first and the sheet catches up afterwards, hence two separate waits.
    ASSERT_TRUE(waitUntil([&] { return rowCount() == 0; }));
    ASSERT_TRUE(
        waitUntil([&] { return manage->findChild<QLabel *>(QStringLiteral("manageFiltersEmpty")) != nullptr; }));
}

TEST(SavedFilterSubtitle, readsTheAgeOfLastUse)
{
    const DateTime now = DateTime::fromUnixSeconds(1'750'000'000);
    // Builds a filter last used the given number of seconds before now. A negative number puts the
    // use in the future, and no number means it was never used.
    auto usedAgo = [&](std::optional<qint64> seconds) {
        return SavedFilter(QStringLiteral("id"), QStringLiteral("n"), std::nullopt, std::nullopt, QStringLiteral("{}"),
                           false, seconds ? std::optional(now.addSecs(-*seconds)) : std::nullopt);
    };
    struct Case
    {
        std::optional<qint64> ago;
        QString english;
        QString arabic;
    };
    // The expected date is worked out in the machine's own time zone, because the subtitle shows a
    // local date: 1750000000 - 2592000 = 1747408000 seconds, formatted as a day.
    const QString thirtyDaysAgo =
        QDateTime::fromSecsSinceEpoch(1'750'000'000 - 30 * 86400).toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
    // The ages sit on either side of each change of unit. A use 30 seconds in the future reads
    // like one just past, 61 seconds round down to 1 minute and 61 minutes to 1 hour; 29 days are
    // still counted, while from 30 days on the plain date is shown, the same in both languages.
    const QList<Case> cases = {
        {std::nullopt, QStringLiteral("Not used yet"), QStringLiteral("لم يُستخدم بعد")},
        {-30, QStringLiteral("moments ago"), QStringLiteral("قبل لحظات")},
        {59, QStringLiteral("moments ago"), QStringLiteral("قبل لحظات")},
        {61, QStringLiteral("1m ago"), QStringLiteral("قبل 1 دقيقة")},
        {61 * 60, QStringLiteral("1h ago"), QStringLiteral("قبل 1 ساعة")},
        {29 * 86400, QStringLiteral("29d ago"), QStringLiteral("قبل 29 يوم")},
        {30 * 86400, thirtyDaysAgo, thirtyDaysAgo},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ManageSavedFiltersSheet::subtitle(usedAgo(c.ago), false, now), c.english);
        EXPECT_EQ(ManageSavedFiltersSheet::subtitle(usedAgo(c.ago), true, now), c.arabic);
    }
}

// The window is 800 high, so the expected heights are 0.7 * 800 = 560 on opening, 0.95 * 800 = 760
// at most and 0.4 * 800 = 320 at least. The drags of 1000 pixels are longer than the window, so
// they can only end at a limit.
TEST_F(SavedFiltersViewsTest, manageSheetOpensAtSevenTenthsAndDragsBetweenFortyAndNinetyFivePercent)
{
    host.show(new QWidget, 400);
    host.window().resize(400, 800);
    auto *manage = ManageSavedFiltersSheet::open(&host.window(), controller, orders);
    auto *sheet = host.window().findChild<VSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->panel()->height(), 560);
    // The title takes no press itself, so dragging it drags the sheet.
    QLabel *title = manage->findChild<QLabel *>(QStringLiteral("manageFiltersTitle"));
    dragVertically(title, QPoint(5, 5), -1000);
    EXPECT_EQ(sheet->panel()->height(), 760);
    dragVertically(title, QPoint(5, 5), 1000);
    EXPECT_EQ(sheet->panel()->height(), 320);
    // QRect::bottom() is top + height - 1, so 799 means that the panel still touches the window's
    // lower edge after shrinking.
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 799);
}

TEST_F(SavedFiltersViewsTest, aSwatchFadesToItsSelectedLookAndTheOldOneBack)
{
    // The fades need motion switched on; without it there would be no state between the two looks
    // to observe.
    AppMotion::Override motion(true);
    host.show(new QWidget, 400);
    host.window().resize(400, 800);
    SaveFilterSheet *sheet = SaveFilterSheet::open(&host.window());
    QApplication::processEvents();
    for (const QList<QAbstractButton *> *swatches : {&sheet->iconSwatches(), &sheet->colorSwatches()}) {
        // Index 0 is the "none" swatch, selected when a new filter is opened, and index 2 stands
        // for any other choice.
        QAbstractButton *none = swatches->at(0), *picked = swatches->at(2);
        EXPECT_DOUBLE_EQ(none->property("selectedness").toReal(), 1.0);
        picked->click();
        EXPECT_TRUE(picked->property("selected").toBool()) << "the choice itself is taken at once";
        // Selection and look are two properties: "selected" flips with the click, while
        // "selectedness" runs from 0 to 1 over the fade and so must still be short of 1 here.
        EXPECT_LT(picked->property("selectedness").toReal(), 1.0);
        for (QAbstractButton *swatch : {none, picked}) {
            auto *fade = swatch->findChild<QVariantAnimation *>();
            ASSERT_NE(fade, nullptr);
            EXPECT_EQ(fade->duration(), int(SaveFilterSheet::swatchDuration.count()));
            // Moves the animation straight to its end instead of waiting for it, which keeps the
            // test independent of real time.
            fade->setCurrentTime(fade->duration());
        }
        EXPECT_DOUBLE_EQ(picked->property("selectedness").toReal(), 1.0);
        EXPECT_DOUBLE_EQ(none->property("selectedness").toReal(), 0.0);
    }
    sheet->cancel();
}
