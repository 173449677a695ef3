/*
 * Checks the picker frame through a small picker of fruit names, and the contact row delegate
 * through painted images. Typing in the search field emits searchChanged, the picker filters its
 * names and calls setRows, and the frame then shows the list or the empty text. A tap, Enter or
 * pickRow leads to choose(), which records the name. The delegate tests need no picker: they paint
 * one row and read pixels, or ask for a name's initial.
 */
#include "shared/widgets/v_picker_frame.h"

#include "shared/widgets/v_contact_row_delegate.h"
#include "shared/widgets/v_text.h"
#include "widget_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringListModel>
#include <QTest>

namespace {

// A picker of fruit names, searched by the start of the name; a fruit that is out cannot be
// chosen.
class FruitPicker : public VPickerFrame
{
public:
    // The connection handles later typing only, so the constructor calls filter() itself to fill
    // the list at the start. That first fill is not a search and leaves `searches` empty.
    FruitPicker(QStringList fruits, QStringList out)
        : VPickerFrame({.namePrefix = u"fruitPicker"_qs,
                        .title = u"Pick a fruit"_qs,
                        .searchable = true,
                        .emptyText = u"No fruit"_qs}),
          m_fruits(std::move(fruits)), m_out(std::move(out))
    {
        connect(this, &VPickerFrame::searchChanged, this, [this](const QString &text) {
            searches << text;
            filter(text);
        });
        filter(QString());
    }

    using VPickerFrame::setLoading;
    using VPickerFrame::setRowModel;

    // Fills `shown` before calling setRows, because the row test indexes `shown` and must match
    // the count given. The test reads `shown` live through `this`, so changing the list without a
    // new setRows would leave the two out of step. An empty text is the start of every name and
    // lists all fruits.
    void filter(const QString &text)
    {
        shown.clear();
        for (const QString &fruit : m_fruits)
            if (fruit.startsWith(text, Qt::CaseInsensitive))
                shown << fruit;
        setRows(int(shown.size()), [this](int row) { return !m_out.contains(shown.at(row)); });
    }

    // Texts reported by searchChanged, in order.
    QStringList searches;
    // The fruits behind the frame's current rows; row numbers index this list.
    QStringList shown;
    // Each name that reached choose(), so a second choice or a forbidden one would be visible
    // here.
    QStringList chosen;

protected:
    void choose(int row) override
    {
        // A model of the picker's own names its rows; the frame's own model only counts them.
        const QString listed = list()->model()->index(row, 0).data().toString();
        // value() gives an empty string for a row outside `shown`, where at() would assert.
        chosen << (listed.isEmpty() ? shown.value(row) : listed);
    }

private:
    QStringList m_fruits;
    QStringList m_out;
};

// A picker on screen with helpers to find its parts and click its rows.
struct PickerShop
{
    PickerShop(QStringList fruits = {u"Apple"_qs, u"Apricot"_qs, u"Banana"_qs}, QStringList out = {})
    {
        picker = host.show(new FruitPicker(std::move(fruits), std::move(out)), 360);
        host.window().resize(360, 480);
        // Lets the resize reach the list, so that the row positions used for clicks are current.
        QCoreApplication::processEvents();
    }
    template <class T> T *named(const QString &name) const { return picker->findChild<T *>(name); }
    // visualRect answers in viewport coordinates, which is why click() sends the mouse event to
    // the viewport and not to the list.
    QRect rowRect(int row) const { return picker->list()->visualRect(picker->list()->model()->index(row, 0)); }
    void click(int row) const
    {
        QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, rowRect(row).center());
    }

    WidgetHost host;
    FruitPicker *picker = nullptr;
};

TEST(VPickerFrame, theSearchReportsEveryChangeAndTheEmptyTextStandsInForAnEmptyList)
{
    PickerShop shop;
    EXPECT_EQ(shop.named<VText>(u"fruitPickerTitle"_qs)->text(), u"Pick a fruit"_qs);
    auto *search = shop.named<QLineEdit>(u"fruitPickerSearch"_qs);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), u"Search"_qs);
    EXPECT_EQ(shop.picker->rowCount(), 3);
    EXPECT_TRUE(shop.named<QListView>(u"fruitPickerList"_qs)->isVisible());

    // "a" and "ap" match Apple and Apricot, "apx" matches nothing. Backspace later returns to
    // "ap", and both come back.
    QTest::keyClicks(search, u"apx"_qs);
    EXPECT_EQ(shop.picker->searches, (QStringList{u"a"_qs, u"ap"_qs, u"apx"_qs})) << "one report a key";
    EXPECT_EQ(shop.picker->rowCount(), 0);
    EXPECT_TRUE(shop.picker->showsEmpty());
    auto *empty = shop.named<QLabel>(u"fruitPickerEmpty"_qs);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), u"No fruit"_qs);

    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(shop.picker->shown, (QStringList{u"Apple"_qs, u"Apricot"_qs}));
    EXPECT_FALSE(shop.picker->showsEmpty());
    EXPECT_FALSE(empty->isVisible());
}

TEST(VPickerFrame, whileRowsAreReadTheProgressBarStandsInForTheList)
{
    PickerShop shop;
    shop.picker->setLoading();
    EXPECT_TRUE(shop.picker->isLoading());
    EXPECT_TRUE(shop.named<QWidget>(u"fruitPickerLoading"_qs)->isVisible());
    EXPECT_FALSE(shop.picker->list()->isVisible());
    EXPECT_FALSE(shop.picker->showsEmpty());

    // New rows end the loading state; no separate call is needed.
    shop.picker->filter(u"b"_qs);
    EXPECT_FALSE(shop.picker->isLoading());
    EXPECT_FALSE(shop.named<QWidget>(u"fruitPickerLoading"_qs)->isVisible());
    EXPECT_TRUE(shop.picker->list()->isVisible());
}

TEST(VPickerFrame, aTapOrEnterChoosesAnEnabledRowOnceAndARowThatIsOutNever)
{
    // Two ways to the same choice: the tap passes through the view, while pickRow asks the frame
    // directly and so relies on the frame's own check that the row is enabled.
    struct Case
    {
        const char *how;
        std::function<void(PickerShop &, int row)> pick;
    } cases[] = {
        {"tap", [](PickerShop &shop, int row) { shop.click(row); }},
        {"asked", [](PickerShop &shop, int row) { shop.picker->pickRow(row); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // A fresh picker per case, since one picker accepts a single choice.
        PickerShop shop({u"Apple"_qs, u"Banana"_qs, u"Cherry"_qs}, {u"Banana"_qs});
        EXPECT_TRUE(shop.picker->isRowEnabled(0));
        EXPECT_FALSE(shop.picker->isRowEnabled(1));
        // Three rows end at row 2. The frame has to refuse row 3 without asking the row test,
        // which would read `shown` past its end.
        EXPECT_FALSE(shop.picker->isRowEnabled(3)) << "past the end";

        // The order matters: the attempt on the disabled row must not use up the single choice, so
        // Cherry is still accepted. Apple is enabled and is refused only because a choice was
        // made.
        c.pick(shop, 1);
        EXPECT_TRUE(shop.picker->chosen.isEmpty()) << "a row that is out is not chosen";
        c.pick(shop, 2);
        EXPECT_EQ(shop.picker->chosen, QStringList{u"Cherry"_qs});
        c.pick(shop, 0);
        EXPECT_EQ(shop.picker->chosen, QStringList{u"Cherry"_qs}) << "one choice only";
    }

    // From the keyboard: the arrows pass over the row that is out, and Enter chooses.
    PickerShop shop({u"Apple"_qs, u"Banana"_qs, u"Cherry"_qs}, {u"Banana"_qs});
    QListView *list = shop.picker->list();
    list->setFocus();
    // Starts on Apple, so one Down has to skip Banana at row 1 and land on row 2.
    list->setCurrentIndex(list->model()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentIndex().row(), 2);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(shop.picker->chosen, QStringList{u"Cherry"_qs});
}

TEST(VPickerFrame, aModelOfThePickersOwnIsListedAndFollowed)
{
    PickerShop shop;
    // Declared after the shop and therefore destroyed first, so the picker outlives the model it
    // lists.
    QStringListModel names(QStringList{u"Fig"_qs});
    shop.picker->setRowModel(&names);
    EXPECT_EQ(shop.picker->list()->model(), &names);
    EXPECT_EQ(shop.picker->rowCount(), 1);

    // The model changes by itself here, with no call to the picker, and the row count and empty
    // text must follow.
    names.setStringList({});
    EXPECT_TRUE(shop.picker->showsEmpty());
    names.setStringList({u"Kiwi"_qs, u"Lime"_qs});
    EXPECT_FALSE(shop.picker->showsEmpty());
    EXPECT_EQ(shop.picker->rowCount(), 2);
    EXPECT_TRUE(shop.picker->isRowEnabled(1));
    shop.click(1);
    // `shown` still holds the fruits, with Apricot at row 1, so Lime proves the name came from the
    // model.
    EXPECT_EQ(shop.picker->chosen, QStringList{u"Lime"_qs});
}

// The delegate painted over one row of `width`, in the light theme.
QImage paintContactRow(const Contact &contact, Qt::LayoutDirection direction, int inset, int width = 300)
{
    WidgetHost host(Brightness::Light, direction);
    QListView *view = host.show(new QListView, width);
    // The lambda returns the same contact for any row, so the invalid index passed to paint() is
    // enough. Its explicit return type keeps it a reference instead of a copy.
    VContactRowDelegate delegate([&contact](int) -> const Contact & { return contact; }, inset);
    QImage image(width, VContactRowDelegate::rowHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // Goes first, because it also fills in the direction, rectangle and state that the next lines
    // replace.
    option.initFrom(view);
    option.widget = view;
    option.direction = direction;
    option.rect = QRect(0, 0, width, VContactRowDelegate::rowHeight);
    // Keeps the picture the same wherever the mouse pointer happens to be.
    option.state &= ~QStyle::State_MouseOver;
    delegate.paint(&painter, option, QModelIndex());
    return image;
}

TEST(VContactRowDelegate, theTileSitsAtTheRowsStartInEitherDirection)
{
    Contact mona;
    mona.name = u"Mona"_qs;
    const QColor tile = AppTheme::of(Brightness::Light).colorScheme.primaryContainer;
    for (const int inset : {8, 16}) {
        SCOPED_TRACE(inset);
        const int middle = VContactRowDelegate::rowHeight / 2;
        // The tile's left edge, a few pixels in, clear of the letter in its middle.
        const QImage ltr = paintContactRow(mona, Qt::LeftToRight, inset);
        // For an inset of 8 in a row of 300 the probes are x = 12 and x = 288. One must show the
        // tile and the other must not, and the two swap with the direction.
        EXPECT_TRUE(sameColor(pixelAt(ltr, inset + 4, middle), tile, 8));
        EXPECT_FALSE(sameColor(pixelAt(ltr, 300 - inset - 4, middle), tile, 8));
        const QImage rtl = paintContactRow(mona, Qt::RightToLeft, inset);
        EXPECT_TRUE(sameColor(pixelAt(rtl, 300 - inset - 4, middle), tile, 8));
        EXPECT_FALSE(sameColor(pixelAt(rtl, inset + 4, middle), tile, 8));
    }
}

TEST(VContactRowDelegate, theTileShowsTheNamesFirstLetter)
{
    const struct
    {
        const char16_t *name;
        // Leading spaces are skipped and the letter is put in upper case; a name that is empty or
        // blank gives a question mark.
        const char16_t *initial;
    } cases[] = {{u"mona", u"M"}, {u"  zaid karam", u"Z"}, {u"عمر", u"ع"}, {u"", u"?"}, {u"   ", u"?"}};
    for (const auto &c : cases)
        EXPECT_EQ(VContactRowDelegate::initialOf(QString::fromUtf16(c.name)), QString::fromUtf16(c.initial))
            << QString::fromUtf16(c.name).toStdString();
}

} // namespace
