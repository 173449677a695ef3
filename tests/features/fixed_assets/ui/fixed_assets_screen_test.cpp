/*
 * Drives the fixed assets screen through its widgets against a test database and checks both what
 * is displayed and what is stored. Assets a test starts from are stored before open(), which
 * builds a window and waits until the list has left its loading state. Taps, typed keys and menu
 * actions then change the screen, and waitUntil() polls with settle() because reads and saves
 * finish on later turns of the event loop. The display is read back from the list model and the
 * summary chips, saved data from the table itself.
 */
#include "features/fixed_assets/ui/screens/fixed_assets_screen.h"

#include "catalogue_writes.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/db/sql_connection.h"
#include "features/brands/catalogue_screen_driving.h"
#include "features/fixed_assets/data/fixed_asset_repository.h"
#include "features/fixed_assets/providers/fixed_asset_list_model.h"
#include "features/fixed_assets/providers/fixed_asset_search.h"
#include "features/fixed_assets/providers/fixed_asset_status_filter.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_card.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_card_delegate.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_detail_sheet.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_form_sheet.h"
#include "features/fixed_assets/ui/widgets/fixed_asset_summary_section.h"
#include "fixed_assets_table.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_date_field.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_search_bar.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListView>
#include <QDateTime>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

// The fixed assets screen as a manager uses it: the totals, the status filter and the search,
// entering and editing an asset in the sheet, and disposing or deleting one from its figures.

namespace {
using namespace std::chrono_literals;
using namespace CatalogueScreenDriving;

// The ids run against the names: in id order the assets are Van, Till, Shelf, in name order Shelf,
// Till, Van. A list that followed the ids or the order of storing would therefore fail the order
// checks.
const QString van = u"a0000000-0000-4000-8000-000000000001"_qs;
const QString till = u"a0000000-0000-4000-8000-000000000002"_qs;
const QString shelf = u"a0000000-0000-4000-8000-000000000003"_qs;

struct FixedAssetsScreenTest : ::testing::Test
{
    FixedAssetsScreenTest() { signInOffline(scope); }

    // Waits until the row is written. The current value is derived as price less accumulated, so
    // 60000 and 12000 store 48000 and the three amounts cannot disagree. The server id is the
    // number in the id's last group, 000000000002 giving 2, so two assets need ids that differ
    // there.
    void store(const QString &id, const QString &name, const QString &status, double price, double accumulated,
               qint64 months = 60, double salvage = 0)
    {
        FixedAssetsCompanion row = FixedAssetsCompanion::insert(
            id, name, DateTime::fromMSecs(QDateTime(QDate(2024, 1, 10), QTime(0, 0)).toMSecsSinceEpoch()), price,
            price - accumulated);
        row.accumulatedDepreciation = accumulated;
        row.status = status;
        row.usefulLifeMonths = months;
        row.salvageValue = salvage;
        // Each stored asset has a server id of its own, as the server hands them out.
        row.serverId = std::optional<QString>(QString::number(id.section(u'-', -1).toLongLong()));
        await(scope.database().insert(row));
    }
    // One asset per status, with book values of 48000, 2000 and 100, so that a total shows by its
    // amount which of them it counted.
    void storeThree()
    {
        store(van, u"Van"_qs, u"active"_qs, 60000, 12000);
        store(till, u"Till"_qs, u"disposed"_qs, 3000, 1000);
        store(shelf, u"Shelf"_qs, u"fully_depreciated"_qs, 1000, 900);
    }
    // The direction given here also settles the language of the texts, as the Arabic test relies
    // on. An ASSERT in this method ends the method alone, so the test itself runs on after a
    // failed wait.
    void open(Qt::LayoutDirection direction = Qt::LeftToRight)
    {
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(direction);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        screen = new FixedAssetsScreen(scope.appScope(), window.get());
        layout->addWidget(screen);
        // With no delay a typed search starts without a pause after the last key, which the tests
        // would otherwise have to wait out.
        screen->page()->searchBar()->setDebounce(0ms);
        window->resize(700, 900);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return screen->page()->view() != SearchableListPage::View::loading; }));
        settle();
    }
    // The names of the cards the list paints, in order; none unless the list is what is shown.
    QStringList shown()
    {
        QStringList names;
        QListView *list = screen->listView();
        if (screen->page()->view() != SearchableListPage::View::rows || !list->isVisible())
            return names;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const FixedAssetModel *asset = screen->model()->assetAt(row);
            // assetAt() gives null for a row whose page is not held. Such a row, or one with an
            // empty cell, replaces the whole answer with a marker that is no asset's name, so a
            // half-loaded list cannot match the expected names.
            if (!asset || list->visualRect(list->model()->index(row, 0)).isEmpty())
                return {u"<row %1 not shown>"_qs.arg(row)};
            names << asset->name;
        }
        return names;
    }
    bool showing(const QStringList &names)
    {
        return waitUntil([&] {
            settle();
            return shown() == names;
        });
    }
    int rowOf(const QString &name)
    {
        // Looks through the rows the model holds now; one on a page not yet read is skipped, so -1
        // can mean not loaded as well as absent.
        for (int row = 0; row < screen->model()->rowCount(); ++row)
            if (const FixedAssetModel *asset = screen->model()->assetAt(row); asset && asset->name == name)
                return row;
        return -1;
    }
    std::optional<FixedAssetModel> assetNamed(const QString &name)
    {
        const int row = rowOf(name);
        return row < 0 ? std::nullopt : std::optional(*screen->model()->assetAt(row));
    }
    // The card as the list paints it in its cell now.
    std::optional<FixedAssetCard> card(const QString &name)
    {
        const int row = rowOf(name);
        if (row < 0)
            return std::nullopt;
        QListView *list = screen->listView();
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        // Uses the delegate's own rectangle and the list as the view, so size, direction and theme
        // are the ones the list paints with.
        return FixedAssetCard(screen->cardDelegate()->cardRect(cell), *screen->model()->assetAt(row), list);
    }
    // A tap on the middle of the asset's card.
    void tap(const QString &name)
    {
        QListView *list = screen->listView();
        // visualRect() is in viewport coordinates, so the click goes to the viewport. An unknown
        // name gives row -1, whose invalid index has an empty rectangle and fails the assertion
        // below.
        const QRect cell = list->visualRect(list->model()->index(rowOf(name), 0));
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void chooseFilter(const char *entry)
    {
        screen->openFilterMenu();
        // Actions are found by object name, not by their translated text. Triggering one from code
        // leaves the popup open, so it is closed afterwards.
        screen->filterMenu()->findChild<QAction *>(QString::fromLatin1(entry))->trigger();
        screen->filterMenu()->close();
    }
    FixedAssetDetailSheet *detail()
    {
        // If no sheet appears before the wait gives up, the lookup below returns null.
        waitUntil([&] { return window->findChild<FixedAssetDetailSheet *>() != nullptr; });
        return window->findChild<FixedAssetDetailSheet *>();
    }
    FixedAssetFormSheet *form()
    {
        waitUntil([&] { return window->findChild<FixedAssetFormSheet *>() != nullptr; });
        // A sheet just opened is laid out by the event loop: until then its save button has no
        // size, and a press on it is lost.
        settle();
        return window->findChild<FixedAssetFormSheet *>();
    }
    // Reads the table itself, sorted by name, so a test sees what was saved whatever the screen
    // shows.
    std::vector<FixedAsset> rows() { return await(scope.database().select(FixedAssetsTable{}, {}, {}, u"name"_qs)); }
    QString summaryValue(const QString &chip)
    {
        // A chip's figure is a child text named after the chip, such as assetBookValueValue for
        // assetBookValue. A missing one yields a null string, which fails against an expected
        // figure.
        auto *value = screen->summarySection()->findChild<VText *>(chip + u"Value"_qs);
        return value ? value->text() : QString();
    }

    // Declared first so that it is destroyed last: the screen inside the window works on the scope
    // and has to go before it.
    TestScope scope;
    std::unique_ptr<QWidget> window;
    FixedAssetsScreen *screen = nullptr;
};

} // namespace

TEST_F(FixedAssetsScreenTest, theFilterAndTheSearchNarrowTheListButNotTheTotals)
{
    storeThree();
    open();
    ASSERT_TRUE(showing({u"Shelf"_qs, u"Till"_qs, u"Van"_qs}));
    EXPECT_TRUE(screen->summarySection()->isVisible());
    // Each chip shows whole, not cut to the strip's first few pixels, nor squeezed on a phone.
    for (const int width : {700, 400}) {
        window->resize(width, 900);
        settle();
        for (const char *chip : {"assetTotalCount", "assetBookValue", "assetTotalDepreciation", "assetActiveCount"}) {
            SCOPED_TRACE(width);
            auto *box = screen->summarySection()->findChild<QWidget *>(QString::fromLatin1(chip));
            ASSERT_NE(box, nullptr) << chip;
            EXPECT_GE(box->height(), box->sizeHint().height()) << chip;
            EXPECT_GE(box->width(), box->sizeHint().width()) << chip;
            // QRect::bottom() is the last row inside the rectangle, top + height - 1, so one is
            // added to get the height needed.
            EXPECT_GE(screen->summarySection()->viewport()->height(), box->geometry().bottom() + 1) << chip;
        }
        // The cards line up with the search field above them (its widget holds the focus glow).
        QListView *list = screen->listView();
        const QRectF first = screen->cardDelegate()->cardRect(list->visualRect(list->model()->index(0, 0)));
        EXPECT_EQ(list->viewport()->mapTo(screen, first.topLeft().toPoint()).x(),
                  screen->page()->searchBar()->mapTo(screen, QPoint(0, 0)).x() + VSearchBar::glowSpread)
            << width;
    }
    window->resize(700, 900);
    settle();
    // The count takes in the three assets, but the values cover the active and the written-off
    // one: 48000 + 100 = 48,100 and 12000 + 900 = 12,900, without the till's 2000 and 1000.
    EXPECT_EQ(summaryValue(u"assetTotalCount"_qs), u"3");
    EXPECT_EQ(summaryValue(u"assetActiveCount"_qs), u"1");
    // The disposed till is left out of the values.
    EXPECT_EQ(summaryValue(u"assetBookValue"_qs), u"48,100");
    EXPECT_EQ(summaryValue(u"assetTotalDepreciation"_qs), u"12,900");

    chooseFilter("filterDisposed");
    ASSERT_TRUE(showing({u"Till"_qs}));
    EXPECT_TRUE(screen->filterMenu()->findChild<QAction *>(u"filterDisposed"_qs)->isChecked());
    EXPECT_FALSE(screen->filterMenu()->findChild<QAction *>(u"filterAll"_qs)->isChecked());
    chooseFilter("filterAll");
    ASSERT_TRUE(showing({u"Shelf"_qs, u"Till"_qs, u"Van"_qs}));

    // Shelf contains "sh" but is fully depreciated, Van is active but has no "sh", so the two
    // conditions together leave nothing. Either one alone would leave a row.
    chooseFilter("filterActive");
    typeKeys(screen->page()->searchBar()->findChild<QLineEdit *>(), u"sh"_qs);
    // Both must match: the shelf is written off.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return screen->page()->view() == SearchableListPage::View::empty;
    }));
    EXPECT_EQ(summaryValue(u"assetTotalCount"_qs), u"3");

    // Back on the screen, the bar shows the kept text and the menu the kept status.
    window.reset();
    open();
    EXPECT_EQ(screen->page()->searchBar()->controller()->text(), u"sh");
    EXPECT_TRUE(screen->filterMenu()->findChild<QAction *>(u"filterActive"_qs)->isChecked());
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::empty);
}

TEST_F(FixedAssetsScreenTest, withNoAssetTheTotalsTakeNoSpaceAndTheEmptyStateAddsOne)
{
    open();
    EXPECT_EQ(screen->page()->view(), SearchableListPage::View::empty);
    // With nothing stored the strip of totals is hidden rather than filled with zeros.
    EXPECT_FALSE(screen->summarySection()->isVisible());
    press(screen->page()->emptyState()->findChild<VButton *>());
    ASSERT_NE(form(), nullptr);
    EXPECT_FALSE(form()->isEditing());
}

TEST_F(FixedAssetsScreenTest, theSheetRefusesWhatCannotBeReadAndSavesNothingUntilItCan)
{
    open();
    screen->showAddEditSheet();
    FixedAssetFormSheet *sheet = form();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->lifeField()->controller()->text(), u"5");
    EXPECT_EQ(sheet->salvageField()->controller()->text(), u"0");
    EXPECT_TRUE(sheet->dateField()->isEditable());

    // Each case spoils one field and leaves the other three acceptable, so the message belongs to
    // that field. A blank name counts as missing, 1,5 is refused and not read as 15 or 1.5, and a
    // life must be a whole number of years from 1 up. Salvage is judged against the price: 150
    // against 100 fails.
    const struct
    {
        const char *what;
        QString name, price, life, salvage;
        VTextField *(FixedAssetFormSheet::*field)() const;
        QString message;
    } cases[] = {
        {"no name", u" "_qs, u"100"_qs, u"5"_qs, u"0"_qs, &FixedAssetFormSheet::nameField, u"This field is required"_qs},
        {"no price", u"Van"_qs, u""_qs, u"5"_qs, u"0"_qs, &FixedAssetFormSheet::priceField, u"This field is required"_qs},
        {"a price of 0", u"Van"_qs, u"0"_qs, u"5"_qs, u"0"_qs, &FixedAssetFormSheet::priceField, u"Invalid value"_qs},
        {"a negative price", u"Van"_qs, u"-3"_qs, u"5"_qs, u"0"_qs, &FixedAssetFormSheet::priceField,
         u"Invalid value"_qs},
        {"a grouped price", u"Van"_qs, u"1,5"_qs, u"5"_qs, u"0"_qs, &FixedAssetFormSheet::priceField,
         u"Invalid value"_qs},
        {"letters", u"Van"_qs, u"abc"_qs, u"5"_qs, u"0"_qs, &FixedAssetFormSheet::priceField, u"Invalid value"_qs},
        {"no years", u"Van"_qs, u"100"_qs, u"0"_qs, u"0"_qs, &FixedAssetFormSheet::lifeField, u">= 1"_qs},
        {"part of a year", u"Van"_qs, u"100"_qs, u"1.5"_qs, u"0"_qs, &FixedAssetFormSheet::lifeField, u">= 1"_qs},
        {"salvage above the price", u"Van"_qs, u"100"_qs, u"5"_qs, u"150"_qs, &FixedAssetFormSheet::salvageField,
         u"Invalid value"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet stays open after a refused save and is used again, so the four fields are
        // retyped for each case; otherwise a bad value would carry over into the next.
        retype(sheet->nameField(), c.name);
        retype(sheet->priceField(), c.price);
        retype(sheet->lifeField(), c.life);
        retype(sheet->salvageField(), c.salvage);
        press(sheet->saveButton());
        settle();
        EXPECT_EQ((sheet->*c.field)()->errorText(), c.message);
        EXPECT_TRUE(rows().empty());
    }

    // Salvage that is no number counts as nothing.
    retype(sheet->nameField(), u"Van"_qs);
    retype(sheet->priceField(), u"12000"_qs);
    retype(sheet->lifeField(), u"4"_qs);
    retype(sheet->salvageField(), u"x"_qs);
    sheet->methodBox()->setCurrentIndex(1);
    press(sheet->saveButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<FixedAssetFormSheet *>() == nullptr; }));
    const auto saved = rows();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_DOUBLE_EQ(saved[0].purchasePrice, 12000);
    EXPECT_DOUBLE_EQ(saved[0].salvageValue, 0);
    // Years are typed and months stored: 4 * 12 = 48.
    EXPECT_EQ(saved[0].usefulLifeMonths, 48);
    EXPECT_EQ(saved[0].depreciationMethod, u"declining_balance");
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(saved[0].purchaseDate.toMSecs()).date(), QDate::currentDate());
    EXPECT_TRUE(showing({u"Van"_qs}));
}

TEST_F(FixedAssetsScreenTest, anEditSavedUntouchedChangesNothingAndKeepsTheDate)
{
    // These values do not survive being displayed: 30 months is 2.5 years, which the detail shows
    // rounded as 3 and the form cut to 2, and 99.5 reads 100 in both.
    store(van, u"Van"_qs, u"active"_qs, 12000, 3000, 30, 99.5);
    open();
    ASSERT_TRUE(showing({u"Van"_qs}));
    tap(u"Van"_qs);
    FixedAssetDetailSheet *sheet = detail();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->valueOf(u"usefulLife"_qs), u"3 years");
    EXPECT_EQ(sheet->valueOf(u"salvageValue"_qs), u"100");
    press(sheet->editButton());
    FixedAssetFormSheet *edit = form();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isEditing());
    EXPECT_EQ(edit->lifeField()->controller()->text(), u"2");
    EXPECT_EQ(edit->salvageField()->controller()->text(), u"100");
    // Price and purchase date are set when an asset is entered; an edit shows them locked.
    EXPECT_FALSE(edit->priceField()->isEnabled());
    EXPECT_FALSE(edit->dateField()->isEditable());
    const FixedAsset before = rows().front();

    press(edit->saveButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<FixedAssetFormSheet *>() == nullptr; }));
    const FixedAsset after = rows().front();
    // Writing back what the fields read would store 2 * 12 = 24 months and a salvage of 100. A
    // field left untouched has to keep the stored value.
    EXPECT_EQ(after.usefulLifeMonths, 30);
    EXPECT_DOUBLE_EQ(after.salvageValue, 99.5);
    EXPECT_EQ(after.purchaseDate, before.purchaseDate);
    EXPECT_DOUBLE_EQ(after.purchasePrice, 12000);
}

TEST_F(FixedAssetsScreenTest, theDetailOffersWhatTheStatusAllows)
{
    storeThree();
    open();
    ASSERT_TRUE(showing({u"Shelf"_qs, u"Till"_qs, u"Van"_qs}));
    struct Case
    {
        QString name;
        bool edit, dispose, remove;
    };
    // An active asset can be edited or disposed, a disposed one only deleted, and a fully
    // depreciated one none of these. An action not offered has no button at all, so its accessor
    // returns null.
    for (const Case &c : {Case{u"Van"_qs, true, true, false}, Case{u"Till"_qs, false, false, true},
                          Case{u"Shelf"_qs, false, false, false}}) {
        SCOPED_TRACE(c.name.toStdString());
        screen->showDetail(*assetNamed(c.name));
        FixedAssetDetailSheet *sheet = detail();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->editButton() != nullptr, c.edit);
        EXPECT_EQ(sheet->disposeButton() != nullptr, c.dispose);
        EXPECT_EQ(sheet->deleteButton() != nullptr, c.remove);
        // The sheet must be gone before the next round, because detail() looks for any open one
        // and could hand this one back.
        VSheet::closeHolding(sheet);
        ASSERT_TRUE(waitUntil([&] {
            settle();
            return window->findChild<FixedAssetDetailSheet *>() == nullptr;
        }));
    }
}

TEST_F(FixedAssetsScreenTest, disposingAfterTheQuestionMovesTheAssetOutOfTheValuesAndDeletingRemovesIt)
{
    store(van, u"Van"_qs, u"active"_qs, 60000, 12000);
    open();
    ASSERT_TRUE(showing({u"Van"_qs}));
    screen->showDetail(*assetNamed(u"Van"_qs));
    FixedAssetDetailSheet *sheet = detail();
    press(sheet->disposeButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() != nullptr; }));
    auto *dialog = window->findChild<VConfirmDialog *>();
    EXPECT_EQ(dialog->title(), u"Dispose Asset");
    EXPECT_EQ(dialog->message(), u"Are you sure you want to dispose this asset?");
    // Cancelling keeps everything as it was.
    press(dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() == nullptr; }));
    EXPECT_EQ(rows().front().status, u"active");
    // The detail sheet stays open behind the question after a cancel, which is why the same
    // pointer can be used to press dispose again below.
    EXPECT_NE(window->findChild<FixedAssetDetailSheet *>(), nullptr);

    press(sheet->disposeButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() != nullptr; }));
    press(window->findChild<VConfirmDialog *>()->confirmButton());
    // The row and the chip are waited for together, since the total follows the write. With the
    // single asset disposed nothing is left to count, so 60000 - 12000 gives way to 0.
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return rows().front().status == u"disposed" && summaryValue(u"assetBookValue"_qs) == u"0";
    }));
    EXPECT_EQ(summaryValue(u"assetTotalDepreciation"_qs), u"0");
    ASSERT_TRUE(waitUntil([&] {
        settle();
        // The order of the conditions matters: assetNamed() is asked first, so that neither
        // optional is read while a reload leaves the row without its asset.
        return assetNamed(u"Van"_qs) && assetNamed(u"Van"_qs)->status == AssetStatus::disposed &&
               card(u"Van"_qs)->find(FixedAssetCardPart::badge)->text == u"Disposed";
    }));

    screen->showDetail(*assetNamed(u"Van"_qs));
    FixedAssetDetailSheet *disposed = detail();
    // A sheet for an active asset has no delete button, so finding one shows that this is the new
    // sheet and not the one opened before the disposal.
    ASSERT_NE(disposed->deleteButton(), nullptr);
    press(disposed->deleteButton());
    answerDelete(window.get(), true, u"Permanently delete this asset?"_qs);
    ASSERT_TRUE(waitUntil([&] { return rows().empty(); }));
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return screen->page()->view() == SearchableListPage::View::empty && !screen->summarySection()->isVisible();
    }));
}

TEST_F(FixedAssetsScreenTest, aLongRegisterIsReadAPageAtATimeAsTheListIsScrolled)
{
    constexpr int stored = 130;
    // stored is constexpr, so the lambda can use it without capturing it. One transaction holds
    // the 130 inserts, which spares a commit per row.
    await(scope.database().run([](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < stored; ++i) {
                // Three digits make text order equal number order: 7 becomes 007. Unpadded, Asset
                // 100 would sort before Asset 99 and the row numbers below would not match the
                // names. The digits also complete the last group of the id.
                const QString n = u"%1"_qs.arg(i, 3, 10, QLatin1Char('0'));
                FixedAssetsCompanion row = FixedAssetsCompanion::insert(
                    u"a0000000-0000-4000-8000-000000000"_qs + n, u"Asset "_qs + n, DateTime::fromMSecs(0), 1000, 800);
                row.accumulatedDepreciation = 200.0;
                c.insert(row);
            }
        });
    }));
    open();
    // The count covers the whole register although one page is held; rows beyond that page exist
    // without their assets.
    ASSERT_EQ(screen->model()->rowCount(), stored);
    // Only the first page is read to show the first cards.
    EXPECT_EQ(screen->model()->heldPages(), 1);

    // Scrolled to the end, the cards painted there ask for their page and show its assets.
    QListView *list = screen->listView();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    const QModelIndex last = list->model()->index(stored - 1, 0);
    ASSERT_TRUE(waitUntil([&] {
        // Painting is what requests the page, so the viewport is repainted on each round instead
        // of waiting for a paint event to come.
        list->viewport()->repaint();
        settle();
        return screen->model()->assetAt(stored - 1) &&
               list->viewport()->rect().intersects(list->visualRect(last));
    }));
    EXPECT_EQ(screen->model()->assetAt(stored - 1)->name, u"Asset 129");
    EXPECT_EQ(screen->model()->assetAt(110)->name, u"Asset 110");
    EXPECT_EQ(screen->model()->heldPages(), 2);
    EXPECT_EQ(summaryValue(u"assetTotalCount"_qs), u"130");

    // A search filling the first page to the last row is counted with it: its matches, not the register.
    typeKeys(screen->page()->searchBar()->findChild<QLineEdit *>(), u"Asset 0"_qs);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return screen->model()->rowCount() != stored;
    }));
    // The padded names 000 to 099 match "Asset 0", which makes exactly 100, and row 99 is the last
    // of them.
    EXPECT_EQ(screen->model()->rowCount(), 100);
    EXPECT_EQ(screen->model()->assetAt(99)->name, u"Asset 099");
}

TEST_F(FixedAssetsScreenTest, aListThatCannotBeReadSaysSoAndANewSearchReadsItAgain)
{
    storeThree();
    open();
    ASSERT_TRUE(showing({u"Shelf"_qs, u"Till"_qs, u"Van"_qs}));
    // Renaming the table makes the next read fail but keeps its rows, so they are back once it is
    // renamed again.
    await(scope.database().rawExecute(u"ALTER TABLE fixed_assets RENAME TO fixed_assets_gone"_qs));
    QLineEdit *bar = screen->page()->searchBar()->findChild<QLineEdit *>();
    typeKeys(bar, u"v"_qs);
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return screen->page()->view() == SearchableListPage::View::error;
    }));
    auto *error = screen->page()->findChild<VEmptyState *>(u"listErrorState"_qs);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->title(), u"Error loading assets");

    await(scope.database().rawExecute(u"ALTER TABLE fixed_assets_gone RENAME TO fixed_assets"_qs));
    // Of the three names only Van has an "a", so a list with just that row comes from a fresh read
    // and not from before the error.
    typeKeys(bar, u"a"_qs);
    EXPECT_TRUE(showing({u"Van"_qs}));
}

TEST_F(FixedAssetsScreenTest, inArabicTheCardsFiguresStandUnderTheirLabels)
{
    store(van, u"Van"_qs, u"active"_qs, 60000, 12000);
    open(Qt::RightToLeft);
    ASSERT_TRUE(showing({u"Van"_qs}));
    const std::optional<FixedAssetCard> shown = card(u"Van"_qs);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->find(FixedAssetCardPart::badge)->text, u"نشط");
    for (const auto &[label, amount] : {std::pair{FixedAssetCardPart::purchaseLabel, FixedAssetCardPart::purchase},
                                        std::pair{FixedAssetCardPart::bookLabel, FixedAssetCardPart::book},
                                        std::pair{FixedAssetCardPart::accumulatedLabel,
                                                  FixedAssetCardPart::accumulated}}) {
        SCOPED_TRACE(int(label));
        const QRectF column = shown->find(label)->box;
        const QRectF figure = shown->find(amount)->box;
        // Both start at the column's right edge, as the Arabic reads.
        EXPECT_DOUBLE_EQ(figure.right(), column.right());
        // Equal right edges prove the side only when the figure is narrower than its column.
        EXPECT_LT(figure.width(), column.width());
    }
    // The card fills its cell across the list, inside the screen's side padding.
    const QRect cell = screen->listView()->visualRect(screen->listView()->model()->index(0, 0));
    // The cell may fall short of the viewport by less than one gap, so a cell sized to its text
    // would fail.
    EXPECT_GT(cell.width(), screen->listView()->viewport()->width() - FixedAssetCardDelegate::gap);
}
