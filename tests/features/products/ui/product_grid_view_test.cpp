/*
 * Drives the product grid as a user would, with keys, clicks and pastes, and checks the rows of a
 * small in-memory model behind it. The fixture opens either the entry grid or the edit grid; that
 * choice sets the columns, the extra cell and the view's options. Edits go from the cell editor
 * through the model into its plain row values, where the tests read them. Painting is checked by
 * grabbing pixels, and signals by spies. The last part runs the column dialog as a coroutine and
 * looks at what it returns.
 */
#include "features/products/ui/grid/product_grid_view.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "features/products/ui/grid/product_grid_column_dialog.h"
#include "features/products/ui/grid/product_grid_delegate.h"
#include "features/products/ui/grid/product_grid_model.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_text.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace {

using Cell = ProductGridCell;
using RowState = ProductGridModel::RowState;

// The smallest grid model: rows held as plain values, a state and a change per row that the
// test sets, and a count of the edits that reached it.
class FixtureModel : public ProductGridModel
{
public:
    FixtureModel(const std::vector<ProductGridColumn> &columns, ExtraCell extra)
        : ProductGridModel(columns), m_extra(extra)
    {
    }

    // Adds a row at the end between the begin and end calls that Qt requires, so attached views
    // learn of it. The three vectors are indexed by the same row number and must grow and shrink
    // together.
    void append(ProductGridValues values = {})
    {
        const int at = rowCount();
        beginInsertRows({}, at, at);
        rows.push_back(std::move(values));
        states.push_back(RowState::plain);
        deltas.push_back(std::nullopt);
        endInsertRows();
    }
    void remove(int row)
    {
        beginRemoveRows({}, row, row);
        // The same position leaves all three vectors; otherwise the rows below would take over the
        // state and delta of their neighbours.
        rows.erase(rows.begin() + row);
        states.erase(states.begin() + row);
        deltas.erase(deltas.begin() + row);
        endRemoveRows();
    }
    void setState(int row, RowState state, std::optional<double> delta = std::nullopt)
    {
        states[std::size_t(row)] = state;
        deltas[std::size_t(row)] = delta;
        // Announced only after both values are stored, so whoever reads the row in response sees
        // the new ones.
        announceRow(row);
    }

    // A valid parent has no rows, as Qt expects of a table: the cells have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(rows.size()); }
    const ProductGridValues &valuesAt(int row) const override { return rows[std::size_t(row)]; }
    RowState rowState(int row) const override { return states[std::size_t(row)]; }
    std::optional<double> quantityDelta(int row) const override { return deltas[std::size_t(row)]; }
    ExtraCell extraCell() const override { return m_extra; }
    // The last remaining row cannot be removed, which is what disables its delete button.
    bool canRemoveRows() const override { return rows.size() > 1; }
    QString extraToolTip(int row) const override
    {
        // Holds the name exactly as typed, markup characters included; the tooltip test depends on
        // that.
        return states[std::size_t(row)] == RowState::modified ? u"Edit: "_qs + rows[std::size_t(row)].name : QString();
    }
    QString rowToolTip(int row) const override
    {
        return states[std::size_t(row)] == RowState::incomplete ? u"Name and selling price are required"_qs : QString();
    }

    // Open to the tests, which also write to it directly. Such a write skips setValue(), so it is
    // neither announced nor counted in changes.
    std::vector<ProductGridValues> rows;
    std::vector<RowState> states;
    std::vector<std::optional<double>> deltas;
    // How many changes reached the rows.
    int changes = 0;

protected:
    ProductGridValues &mutableValuesAt(int row) override { return rows[std::size_t(row)]; }
    void rowEdited(int) override { ++changes; }

private:
    ExtraCell m_extra;
};

Category category(const char *id, const char *name, const char *nameAr)
{
    Category c;
    c.id = QString::fromUtf8(id);
    c.name = QString::fromUtf8(name);
    c.nameAr = QString::fromUtf8(nameAr);
    c.active = true;
    return c;
}

enum class Grid { entry, edit };

// Types text key by key, Arabic letters and digits included (QTest's own typing knows ASCII only).
void typeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // Qt's key codes for letters and digits equal their upper-case ASCII codes, so a gives
        // Key_A and 7 gives Key_7. Other characters have no such code and travel only as the
        // event's text.
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        // Sent straight to the given widget, whichever one has the focus.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

class ProductGridViewTest : public ::testing::Test
{
protected:
    // Builds the grid with empty rows and two categories, and waits until the window is active. It
    // can be called again within a test; view then points into the new window.
    void open(Grid grid, int rows = 1, Qt::LayoutDirection direction = Qt::LeftToRight, QSize size = {1100, 500})
    {
        const bool entry = grid == Grid::entry;
        // The entry grid ends each row with a delete button, the edit grid with a mark for changed
        // rows.
        model = std::make_unique<FixtureModel>(entry ? ProductGridColumns::entry() : ProductGridColumns::edit(),
                                               entry ? ProductGridModel::ExtraCell::remove
                                                     : ProductGridModel::ExtraCell::mark);
        window = std::make_unique<QWidget>();
        window->setPalette(AppTheme::of(Brightness::Light).palette());
        window->setLayoutDirection(direction);
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window already has its direction at this point, so the model's texts can follow it
        // from the first row on.
        model->setLocaleContext(window.get());
        model->setReferences({category("c-1", "Coffee", "قهوة"), category("c-2", "Tea", "شاي")}, {}, {});
        for (int i = 0; i < rows; ++i)
            model->append();
        ProductGridView::Options options;
        options.rowNumbers = entry;
        options.quickCreate = entry;
        options.scanButton = entry;
        options.datesFromToday = entry;
        view = new ProductGridView(model.get(), options, window.get());
        layout->addWidget(view);
        window->show();
        window->activateWindow();
        // Key presses and focus depend on an active window. If it does not become active, only
        // this helper returns and the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kTestWaitMs));
    }

    QModelIndex cell(int row, const char *key) const { return model->indexOf(row, QString::fromLatin1(key)); }

    // Selects a cell the way a click on it does.
    void select(const QModelIndex &index)
    {
        view->setFocus();
        // Set directly and not by a mouse click, since a click on a choice or date cell would open
        // its list or calendar.
        view->setCurrentIndex(index);
    }

    void clickAt(const QPoint &at)
    {
        // The position is in viewport coordinates, the same ones that visualRect(), boxAt(),
        // buttonAt() and iconAt() are used with here.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    // Opens the cell with F2 and types into its editor.
    QLineEdit *typeInto(const QModelIndex &index, const QString &text)
    {
        select(index);
        // F2 keeps the text already in the cell, so what is typed next is added to it. A test that
        // wants only the typed text has to empty the cell first.
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(view->openEditor());
        if (editor)
            typeKeys(editor, text);
        // Null when the cell opened no line edit, as with a choice cell, so callers check it
        // before use.
        return editor;
    }

    // Taken from the viewport and not the whole view, so that positions from visualRect() and
    // boxAt() can be used to look up pixels.
    QImage grab() { return view->viewport()->grab().toImage(); }

    AppMotion::Override motionOff;
    // Declared before the window, so at teardown the window and its view go first and the view
    // does not outlive its model.
    std::unique_ptr<FixtureModel> model;
    std::unique_ptr<QWidget> window;
    ProductGridView *view = nullptr;
};

// ---- Number cells keep what the number reader reads, typed and pasted alike ----------------

struct FilterCase
{
    const char *input;
    const char *decimal; // what a price cell keeps
    const char *whole;   // what the entry grid's quantity cell keeps
};

const FilterCase filterCases[] = {
    {"12.50", "12.50", "1250"}, {"1.2.3", "1.23", "123"}, {"abc", "", ""},
    {"٣٥", "٣٥", "٣٥"},         {"-5", "5", "5"},         {"٣٫٥", "٣٫٥", "٣٥"},
};

TEST_F(ProductGridViewTest, NumberCellsFilterTypedText)
{
    open(Grid::entry);
    for (const FilterCase &c : filterCases) {
        const QString input = QString::fromUtf8(c.input);
        for (const auto &[key, expected] : {std::pair{"sellingPrice", c.decimal}, std::pair{"quantity", c.whole}}) {
            // Emptied in each round because F2 adds to the existing text: without this, the second
            // case would be typed behind the 12.50 left by the first.
            model->setValue(0, QString::fromLatin1(key), QString());
            QLineEdit *editor = typeInto(cell(0, key), input);
            ASSERT_NE(editor, nullptr) << key;
            // The editor and the row are compared separately, as the filtered text has to show on
            // screen and also reach the model while the editor is still open.
            EXPECT_EQ(editor->text(), QString::fromUtf8(expected)) << c.input << " typed into " << key;
            EXPECT_EQ(*model->rows[0].text(QString::fromLatin1(key)), QString::fromUtf8(expected))
                << c.input << " typed into " << key;
            QTest::keyClick(editor, Qt::Key_Return);
        }
    }
    // The Arabic decimal separator is a point: a price typed on an Arabic keyboard keeps its value.
    model->setValue(0, u"sellingPrice"_qs, QString());
    typeInto(cell(0, "sellingPrice"), u"٢٫٥"_qs);
    // The row keeps the Arabic characters; it is the number reader that turns them into 2.5.
    EXPECT_EQ(NumberText::read(model->rows[0].sellingPrice), 2.5);
}

TEST_F(ProductGridViewTest, NumberCellsFilterPastedText)
{
    open(Grid::entry);
    for (const FilterCase &c : filterCases) {
        const QString input = QString::fromUtf8(c.input);
        QApplication::clipboard()->setText(input);
        // Pasted on a chosen cell, and pasted into an open editor.
        select(cell(0, "sellingPrice"));
        // A paste on a chosen cell replaces its whole text. Each case therefore overwrites the
        // last, and abc, of which nothing survives the filter, leaves the price empty.
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(model->rows[0].sellingPrice, QString::fromUtf8(c.decimal)) << c.input << " pasted on the cell";

        // Starts with a 9 so that the paste has something to replace; the 9 must be gone
        // afterwards, even for abc.
        model->setValue(0, u"quantity"_qs, u"9"_qs);
        select(cell(0, "quantity"));
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(view->openEditor());
        ASSERT_NE(editor, nullptr);
        // Without the selection the pasted digits would join the 9 instead of replacing it.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.whole)) << c.input << " pasted into the editor";
        EXPECT_EQ(model->rows[0].quantity, QString::fromUtf8(c.whole)) << c.input << " pasted into the editor";
        // Closes this editor before the next case goes back to the price cell.
        QTest::keyClick(editor, Qt::Key_Escape);
    }
    // A row copied from a spreadsheet brings its line break; the cell takes the first line.
    QApplication::clipboard()->setText(u"Cardamom\nSaffron\n"_qs);
    select(cell(0, "name"));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model->rows[0].name, u"Cardamom"_qs);
}

// ---- Editing like a spreadsheet ------------------------------------------------------------

TEST_F(ProductGridViewTest, EveryKeystrokeReachesTheRow)
{
    open(Grid::entry);
    QStringList seen;
    QObject::connect(model.get(), &ProductGridModel::rowValuesChanged, model.get(),
                     [&](int row) { seen << model->rows[std::size_t(row)].sellingPrice; });
    // Typing on a chosen cell starts editing with that key.
    select(cell(0, "sellingPrice"));
    // All four keys are sent to the view. The first one opens the editor, and the later ones still
    // have to land in that open text.
    typeKeys(view, u"12.5"_qs);
    // One signal for each key, including the unfinished 12. in the middle: the row does not wait
    // for the editor to close.
    EXPECT_EQ(seen, (QStringList{u"1"_qs, u"12"_qs, u"12."_qs, u"12.5"_qs}));
    ASSERT_NE(view->openEditor(), nullptr);

    // Enter keeps the text and moves on to the next field; Escape there puts its text back.
    QTest::keyClick(view->openEditor(), Qt::Key_Return);
    EXPECT_EQ(model->rows[0].sellingPrice, u"12.5"_qs);
    EXPECT_EQ(view->currentIndex(), cell(0, "purchasePrice"));
    auto *next = qobject_cast<QLineEdit *>(view->openEditor());
    ASSERT_NE(next, nullptr) << "the next field opens for typing";
    typeKeys(next, u"7"_qs);
    EXPECT_EQ(model->rows[0].purchasePrice, u"7"_qs);
    // Escape undoes only the cell being edited: the purchase price goes back to empty, while the
    // selling price confirmed before it stays.
    QTest::keyClick(next, Qt::Key_Escape);
    EXPECT_EQ(model->rows[0].purchasePrice, QString());
    EXPECT_EQ(view->openEditor(), nullptr);

    // A letter on a number cell does not open it, so it cannot wipe the price.
    select(cell(0, "sellingPrice"));
    QTest::keyClick(view, Qt::Key_A);
    EXPECT_EQ(view->openEditor(), nullptr);
    EXPECT_EQ(model->rows[0].sellingPrice, u"12.5"_qs);
}

// How a cell was opened decides what typing does: on a chosen cell, or after moving on with Tab,
// it replaces the text; F2, Enter and a double click add to it.
TEST_F(ProductGridViewTest, TypingReplacesOrAddsAsTheCellWasOpened)
{
    open(Grid::entry);
    // Each entry brings the view to the selling price in its own way and leaves the typing to the
    // loop below, so that the way of opening is the only difference.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"typing", [&] { select(cell(0, "sellingPrice")); }},
        {"tab",
         [&] {
             // The selling price follows the code in the entry grid, so one Tab from the code's
             // editor arrives on it.
             select(cell(0, "code"));
             QTest::keyClick(view, Qt::Key_F2);
             QTest::keyClick(view->openEditor(), Qt::Key_Tab);
         }},
        {"F2",
         [&] {
             select(cell(0, "sellingPrice"));
             QTest::keyClick(view, Qt::Key_F2);
         }},
        {"Enter",
         [&] {
             select(cell(0, "sellingPrice"));
             QTest::keyClick(view, Qt::Key_Return);
         }},
        {"double click",
         [&] {
             // A double click arrives as a click, then the second press.
             const QPoint at = view->visualRect(cell(0, "sellingPrice")).center();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    // In the order of the ways above: replacing 12.5 leaves 7, adding to it gives 12.57.
    const char *expected[] = {"7", "7", "12.57", "12.57", "12.57"};
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        // Restored before each way, since the round before has changed the price.
        model->setValue(0, u"sellingPrice"_qs, u"12.5"_qs);
        ways[i].second();
        typeKeys(view, u"7"_qs);
        EXPECT_EQ(model->rows[0].sellingPrice, QString::fromLatin1(expected[i])) << ways[i].first;
        // Ends the round with no open editor, so the next way starts from a closed cell.
        if (QWidget *editor = view->openEditor())
            QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

TEST_F(ProductGridViewTest, TabSkipsCellsThatCannotBeEdited)
{
    open(Grid::edit, 2);
    // The last field of the first row is the expiry date; next come its mark cell and the second
    // row's read-only name, and the next field to type in is the second row's code.
    const QModelIndex discount = cell(0, "discount");
    QLineEdit *editor = typeInto(discount, u"3"_qs);
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(view->currentIndex(), cell(0, "expiryDate"));
    EXPECT_EQ(window->findChild<VDatePicker *>(), nullptr) << "moving onto a date opens no calendar";
    // Sent to the view this time, because the date cell was reached without opening an editor that
    // could take the key.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(view->currentIndex(), cell(1, "code"));
}

// ---- Choice cells --------------------------------------------------------------------------

TEST_F(ProductGridViewTest, AChoiceIsPickedAndClearedWithTheDash)
{
    open(Grid::entry);
    select(cell(0, "category"));
    QTest::keyClick(view, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(view->openEditor());
    ASSERT_NE(combo, nullptr);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    EXPECT_EQ(texts, (QStringList{u"—"_qs, u"Coffee"_qs, u"Tea"_qs}));
    // Moving through the list writes to the row at once, while the editor is still open. From the
    // dash, one step down is the first category, and one step up returns to none.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(model->rows[0].categoryId, u"c-1"_qs);
    EXPECT_EQ(cell(0, "category").data().toString(), u"Coffee"_qs);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(model->rows[0].categoryId, std::nullopt) << "the dash is no category";

    // A click on the cell opens its list at once.
    QTest::keyClick(combo, Qt::Key_Escape);
    clickAt(view->boxAt(cell(0, "category")).center());
    ASSERT_TRUE(waitUntil([&] {
        auto *open = qobject_cast<QComboBox *>(view->openEditor());
        return open && open->view()->isVisible();
    }));
}

TEST_F(ProductGridViewTest, AnIdNotAmongTheOptionsShowsTheDashAndIsKept)
{
    open(Grid::edit);
    // Written directly to the row, which leaves the count of changes at 0 for the check at the
    // end.
    model->rows[0].categoryId = u"gone"_qs;
    EXPECT_EQ(cell(0, "category").data().toString(), u"—"_qs);
    select(cell(0, "category"));
    QTest::keyClick(view, Qt::Key_F2);
    auto *combo = qobject_cast<QComboBox *>(view->openEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), u"—"_qs);
    // Leaving the cell, by Tab or by Enter, writes nothing the user did not pick.
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_EQ(model->rows[0].categoryId, u"gone"_qs);
    select(cell(0, "category"));
    QTest::keyClick(view, Qt::Key_F2);
    QTest::keyClick(view->openEditor(), Qt::Key_Return);
    EXPECT_EQ(model->rows[0].categoryId, u"gone"_qs);
    // Writing the same id again would leave the value right but still count as a change, so the
    // count shows that neither way out touched the row.
    EXPECT_EQ(model->changes, 0);
}

TEST_F(ProductGridViewTest, TheEntryGridsCellButtonsAskForQuickCreateAndScan)
{
    open(Grid::entry, 2);
    QSignalSpy created(view, &ProductGridView::quickCreateRequested);
    QSignalSpy scanned(view, &ProductGridView::scanRequested);
    // The second row is clicked, so that the row number in the signal is told apart from a default
    // of 0.
    clickAt(view->buttonAt(cell(1, "category")).center());
    ASSERT_EQ(created.count(), 1);
    // The signal carries the row first and then the key of the column whose button was pressed.
    EXPECT_EQ(created.at(0).at(0).toInt(), 1);
    EXPECT_EQ(created.at(0).at(1).toString(), u"category"_qs);
    clickAt(view->iconAt(cell(0, "code")).center());
    ASSERT_EQ(scanned.count(), 1);
    EXPECT_EQ(scanned.at(0).at(0).toInt(), 0);
    // While the code is being typed the scan icon stays outside the editor and still answers.
    typeInto(cell(1, "code"), u"A1"_qs);
    clickAt(view->iconAt(cell(1, "code")).center());
    ASSERT_EQ(scanned.count(), 2);
    EXPECT_EQ(scanned.at(1).at(0).toInt(), 1);
    // The click on the icon does not cost the user the code typed so far.
    EXPECT_EQ(model->rows[1].code, u"A1"_qs);
}

// ---- The date cell -------------------------------------------------------------------------

struct RangeCase
{
    const char *what;
    // True for the entry grid, whose earliest day is today; the edit grid starts at 1 January
    // 2020.
    bool fromToday;
    std::optional<QDate> current;
    QDate initial, first, last;
};

TEST(ProductGridDateRangeTest, OpensOnTheRowsDayAndWidensToTakeItIn)
{
    // A fixed day keeps the expected ranges independent of the clock. The last day, 3650 days on,
    // is 13 December 2036, three days short of ten years because of three leap days.
    const QDate today(2026, 12, 16);
    const QDate end = today.addDays(3650);
    // Without a stored date the calendar opens 30 days ahead, here on 15 January 2027. A stored
    // day is always opened on, and if it lies outside the range it becomes the bound on that side:
    // 9 March 2018 replaces the first day, 1 January 2040 the last. The other bound stays where it
    // was.
    const RangeCase cases[] = {
        {"entry, no date", true, std::nullopt, today.addDays(30), today, end},
        {"edit, no date", false, std::nullopt, today.addDays(30), QDate(2020, 1, 1), end},
        {"edit, a day in range", false, QDate(2024, 5, 1), QDate(2024, 5, 1), QDate(2020, 1, 1), end},
        {"edit, stored before 2020", false, QDate(2018, 3, 9), QDate(2018, 3, 9), QDate(2018, 3, 9), end},
        {"entry, a day now past", true, QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1), end},
        {"edit, beyond ten years", false, QDate(2040, 1, 1), QDate(2040, 1, 1), QDate(2020, 1, 1), QDate(2040, 1, 1)},
    };
    for (const RangeCase &c : cases) {
        const ProductGridView::DateRange range = ProductGridView::dateRange(c.current, today, c.fromToday);
        EXPECT_EQ(range.initial, c.initial) << c.what;
        EXPECT_EQ(range.first, c.first) << c.what;
        EXPECT_EQ(range.last, c.last) << c.what;
    }
}

TEST_F(ProductGridViewTest, TheDateCellClearsAndPicks)
{
    open(Grid::edit);
    model->rows[0].expiryDate = QDate(2019, 6, 1);
    EXPECT_EQ(cell(0, "expiryDate").data().toString(), u"2019-06-01"_qs);

    // The calendar opens on the stored day although it is before 2020.
    clickAt(view->boxAt(cell(0, "expiryDate")).adjusted(4, 0, -40, 0).center());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VDatePicker *>() != nullptr; }));
    auto *picker = window->findChild<VDatePicker *>();
    EXPECT_EQ(picker->calendar()->selectedDate(), QDate(2019, 6, 1));
    // The lower bound has moved from 1 January 2020 back to the stored day, which would otherwise
    // not be selectable.
    EXPECT_EQ(picker->calendar()->minimumDate(), QDate(2019, 6, 1));
    EXPECT_EQ(picker->calendar()->maximumDate(), QDate::currentDate().addDays(3650));
    // Dismissed, nothing changes; picked, the row takes the day.
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    // The old picker must be gone before the next one is looked for, or findChild() could return
    // the one just cancelled.
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VDatePicker *>() == nullptr; }));
    EXPECT_EQ(model->rows[0].expiryDate, QDate(2019, 6, 1));

    select(cell(0, "expiryDate"));
    // The keyboard way in: Enter on a chosen date cell opens the same picker as a click.
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VDatePicker *>() != nullptr; }));
    picker = window->findChild<VDatePicker *>();
    picker->calendar()->setSelectedDate(QDate(2027, 2, 3));
    QTest::mouseClick(picker->okButton(), Qt::LeftButton);
    // The picked day is waited for, since the row need not have it by the time the click returns.
    ASSERT_TRUE(waitUntil([&] { return model->rows[0].expiryDate == QDate(2027, 2, 3); }));
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VDatePicker *>() == nullptr; }));

    // The clear button empties the cell without opening the calendar.
    clickAt(view->iconAt(cell(0, "expiryDate")).center());
    EXPECT_EQ(model->rows[0].expiryDate, std::nullopt);
    EXPECT_EQ(cell(0, "expiryDate").data().toString(), u"No Expiry"_qs);
    // Gives a calendar that opens late one more chance to appear, so that finding none means
    // something.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<VDatePicker *>(), nullptr);
    // Empty, the icon is the calendar's: a click there opens the picker and clears nothing.
    clickAt(view->iconAt(cell(0, "expiryDate")).center());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VDatePicker *>() != nullptr; }));
    window->findChild<VDatePicker *>()->cancelButton()->click();
}

// ---- The extra cell ------------------------------------------------------------------------

TEST_F(ProductGridViewTest, TheDeleteCellIsInertWithOneRow)
{
    open(Grid::entry, 1);
    QSignalSpy removed(view, &ProductGridView::removeRequested);
    const QModelIndex extra = model->index(0, model->extraColumn());
    // The model reports the button as disabled because a single row cannot be removed; the click
    // below then has to stay without a signal.
    EXPECT_FALSE(extra.data(ProductGridModel::ActionEnabledRole).toBool());
    clickAt(view->buttonAt(extra).center());
    EXPECT_EQ(removed.count(), 0);

    // The row goes while its click is still being handled, as the entry grid removes it.
    QObject::connect(view, &ProductGridView::removeRequested, model.get(), [&](int row) { model->remove(row); });
    for (const QString &name : {u"Tea"_qs, u"Milk"_qs}) {
        ProductGridValues values;
        values.name = name;
        model->append(values);
    }
    // Three rows stand here: the empty one, Tea and Milk. Removing the middle one shows both that
    // the right row goes and that the one below takes its place.
    clickAt(view->buttonAt(model->index(1, model->extraColumn())).center());
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 1);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->rows[1].name, u"Milk"_qs) << "the row below moved up";
    // Row numbers come from the position and start at 1, so Milk, now at index 1, is numbered 2.
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), u"2"_qs);
}

// ---- Row marks -----------------------------------------------------------------------------

TEST_F(ProductGridViewTest, AModifiedRowIsMarkedAtItsStartEdgeInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        open(Grid::edit, 2, direction);
        // The first row stays plain as a comparison, and the delta of 3 is what gives the second
        // row its badge.
        model->setState(1, RowState::modified, 3.0);
        // Lets the layout and the new state settle before the picture is taken.
        QCoreApplication::processEvents();
        const QImage image = grab();
        const QRect first = view->visualRect(cell(1, "name"));
        // The start edge is the left one in a left-to-right layout and the right one in Arabic.
        // One pixel in lies on the bar; four pixels from the opposite edge lie on the tint.
        const int startX = direction == Qt::LeftToRight ? first.left() + 1 : first.right() - 1;
        const int endX = direction == Qt::LeftToRight ? first.right() - 4 : first.left() + 4;
        const int y = first.center().y();
        EXPECT_EQ(image.pixelColor(startX, y), AppColors::warn) << "the bar at the start edge, direction " << direction;
        EXPECT_EQ(image.pixelColor(endX, y), AppColors::warnSoft) << "the tint across the row";
        const QRect plain = view->visualRect(cell(0, "name"));
        // The same spot in the unchanged row must not show the bar's colour.
        EXPECT_NE(
            image.pixelColor(direction == Qt::LeftToRight ? plain.left() + 1 : plain.right() - 1, plain.center().y()),
            AppColors::warn);
        EXPECT_FALSE(view->badgeAt(cell(1, "quantity")).isEmpty()) << "the change badge beside the quantity";
        EXPECT_TRUE(view->badgeAt(cell(0, "quantity")).isEmpty());
    }
}

TEST(ProductGridDeltaTest, BadgeTexts)
{
    // Whole changes have no decimals, others have two. The sum 0.1 + 0.2 − 0.3 is not exactly 0 in
    // floating point, yet must give no badge. 0.125 is exact in binary, so it is a true tie and
    // goes up to 0.13. 2.4999999999999996 shows as 2.50, the figure a user would expect.
    const std::pair<double, const char *> cases[] = {
        {3, "+3"},
        {-2.5, "-2.50"},
        {0, ""},
        {0.1 + 0.2 - 0.3, ""},
        {0.125, "+0.13"},
        {-7, "-7"},
        {2.4999999999999996, "+2.50"},
    };
    for (const auto &[delta, text] : cases)
        EXPECT_EQ(ProductGridDelegate::deltaText(delta), QString::fromLatin1(text)) << delta;
}

TEST_F(ProductGridViewTest, AnIncompleteRowSaysWhyOnEveryCell)
{
    open(Grid::entry, 2);
    model->setState(0, RowState::incomplete);
    EXPECT_EQ(cell(0, "sellingPrice").data(Qt::ToolTipRole).toString(), u"Name and selling price are required"_qs);
    // A complete row gives no value at all, not an empty text, so no tooltip comes up for it.
    EXPECT_FALSE(cell(1, "sellingPrice").data(Qt::ToolTipRole).isValid());
    QCoreApplication::processEvents();
    const QRect rect = view->visualRect(cell(0, "name"));
    // An incomplete row is tinted right up to its start edge, where a modified one has its bar.
    EXPECT_EQ(grab().pixelColor(rect.left() + 1, rect.center().y()), AppColors::dangerSoft);
}

// The mark's tooltip carries the product's name: a name that looks like markup shows as typed.
TEST_F(ProductGridViewTest, TooltipsShowNamesAsPlainText)
{
    open(Grid::edit, 2);
    model->rows[0].name = u"<b>Tea</b>"_qs;
    // Also announces the row, which the direct write to the name above did not do.
    model->setState(0, RowState::modified);
    const QRect mark = view->visualRect(model->index(0, model->extraColumn()));
    // Sent by hand, so the test does not depend on the mouse resting over the cell. The event
    // needs the position twice, in the viewport and on the screen.
    QHelpEvent help(QEvent::ToolTip, mark.center(), view->viewport()->mapToGlobal(mark.center()));
    QApplication::sendEvent(view->viewport(), &help);
    ASSERT_TRUE(QToolTip::isVisible());
    QTextDocument shown;
    // Reading the tooltip as HTML gives what the user would see. If the name were not escaped, its
    // tags would be taken as formatting and the text would read Edit: Tea.
    shown.setHtml(QToolTip::text());
    EXPECT_EQ(shown.toPlainText(), u"Edit: <b>Tea</b>"_qs);
    QToolTip::hideText();
}

// ---- Right to left -------------------------------------------------------------------------

// Ink in a band of the box: somewhere in its first or last quarter.
bool inkIn(const QImage &image, const QRect &box, bool leftQuarter)
{
    // The outermost two columns and about four rows of pixels at the top and bottom are skipped.
    // In a box 100 pixels wide starting at 0, the left band covers 2 to 25 and the right one 74 to
    // 97. A pixel counts as ink when its lightness is below 100 of 255.
    const int from = leftQuarter ? box.left() + 2 : box.right() - box.width() / 4;
    const int to = leftQuarter ? box.left() + box.width() / 4 : box.right() - 2;
    for (int x = from; x <= to; ++x)
        for (int y = box.top() + 4; y < box.bottom() - 4; ++y)
            if (image.pixelColor(x, y).lightness() < 100)
                return true;
    return false;
}

TEST_F(ProductGridViewTest, NumberCellsRunLeftToRightInTheArabicLayout)
{
    open(Grid::entry, 1, Qt::RightToLeft);
    model->setValue(0, u"name"_qs, u"قهوة عربية"_qs);
    model->setValue(0, u"sellingPrice"_qs, u"12.5"_qs);
    QCoreApplication::processEvents();
    // In the Arabic layout the columns run from the right, so the first one has the larger x.
    EXPECT_GT(view->visualRect(cell(0, "name")).x(), view->visualRect(cell(0, "sellingPrice")).x())
        << "the name is the first column, at the right";
    const QImage image = grab();
    const QRect price = view->boxAt(cell(0, "sellingPrice"));
    const QRect name = view->boxAt(cell(0, "name"));
    // The short price fills only the start of its box, so ink on the left and none on the right
    // shows which side it begins from, despite the mirrored layout around it.
    EXPECT_TRUE(inkIn(image, price, true)) << "the price starts at the box's left";
    EXPECT_FALSE(inkIn(image, price, false));
    EXPECT_TRUE(inkIn(image, name, false)) << "the name starts at the box's right";

    QLineEdit *editor = typeInto(cell(0, "sellingPrice"), u"3"_qs);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->layoutDirection(), Qt::LeftToRight);
    // AlignAbsolute matters: without it Qt mirrors a left alignment in a right-to-left widget.
    EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
}

// ---- Near the end --------------------------------------------------------------------------

TEST_F(ProductGridViewTest, NearEndComesWithinTwoHundredPixelsOrWhenTheRowsDoNotFill)
{
    open(Grid::edit, 0, Qt::LeftToRight, {900, 400});
    QSignalSpy near(view, &ProductGridView::nearEnd);
    // Lets any check that was put off until the event loop runs take place, so the count of 0 is
    // not read too early.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(near.count(), 0) << "an empty grid asks for nothing";

    for (int i = 0; i < 3; ++i)
        model->append();
    // Nothing can be scrolled with so few rows, so the signal has to come without any movement of
    // the scroll bar.
    ASSERT_TRUE(waitUntil([&] { return near.count() > 0; })) << "three rows do not fill the view";

    for (int i = 0; i < 60; ++i)
        model->append();
    QCoreApplication::processEvents();
    QScrollBar *bar = view->verticalScrollBar();
    // With 63 rows, a maximum above 1000 shows that the bar counts pixels and not rows, which the
    // distances below rely on.
    ASSERT_GT(bar->maximum(), 1000);
    bar->setValue(0);
    // Forgets the signals sent while the rows were filling the view, so that only the scrolling is
    // counted.
    near.clear();
    // 250 pixels from the end is outside the limit of 200; 150 is inside it. The second check
    // accepts more than one signal.
    bar->setValue(bar->maximum() - 250);
    EXPECT_EQ(near.count(), 0);
    bar->setValue(bar->maximum() - 150);
    EXPECT_GE(near.count(), 1);
}

// ---- The column dialog ---------------------------------------------------------------------

class ProductGridColumnDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(900, 800);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, kTestWaitMs));
    }

    // Opens the dialog, lets the action work on it and returns the outcome in two layers. An empty
    // outer value means that no dialog appeared or that it did not finish in time. An empty inner
    // value means it was closed without saving, and a list holds the saved keys.
    std::optional<std::optional<QStringList>> run(const std::function<void(VConfirmDialog *)> &act)
    {
        std::optional<std::optional<QStringList>> result;
        // The lambda captures nothing on purpose: it is a temporary, and captures would be gone
        // once the coroutine is suspended. Its parameters live in the coroutine's own frame, and
        // the window and the result they refer to outlast the task.
        auto task = [](QWidget *context, std::optional<std::optional<QStringList>> &out) -> QCoro::Task<void> {
            auto choosing = ProductGridColumnDialog::choose(
                context, ProductGridColumns::entry(),
                {u"name"_qs, u"sellingPrice"_qs, u"code"_qs, u"quantity"_qs, u"ghost"_qs});
            out = co_await choosing;
        }(&window, result);
        // QCoro tasks begin running when called, so the dialog is already there without going
        // through the event loop.
        auto *dialog = window.findChild<VConfirmDialog *>();
        if (!dialog)
            return std::nullopt;
        act(dialog);
        // The action has to close the dialog. This wait is limited, but the one after it lasts
        // until the coroutine has ended.
        waitUntil([&] { return result.has_value(); });
        QCoro::waitFor(std::move(task));
        return result;
    }

    QCheckBox *tick(VConfirmDialog *dialog, const char *key)
    {
        return dialog->findChild<QCheckBox *>(u"columnTick_"_qs + QString::fromLatin1(key));
    }

    AppMotion::Override motionOff;
    QWidget window;
};

TEST_F(ProductGridColumnDialogTest, SaveGivesTheWorkingCopy)
{
    const auto result = run([&](VConfirmDialog *dialog) {
        EXPECT_EQ(dialog->title(), u"Columns"_qs);
        EXPECT_EQ(dialog->confirmButton()->label(), u"Save"_qs);
        EXPECT_EQ(dialog->cancelButton()->label(), u"Cancel"_qs);
        QStringList offered;
        // The prefix columnTick_ is 11 characters long; what follows it is the column's key.
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
            offered << box->objectName().mid(11);
        EXPECT_EQ(offered, (QStringList{u"nameAr"_qs, u"code"_qs, u"purchasePrice"_qs, u"quantity"_qs, u"category"_qs,
                                        u"brand"_qs, u"unit"_qs, u"tax"_qs, u"discount"_qs, u"expiryDate"_qs}))
            << "the columns that are not required, in table order";
        EXPECT_TRUE(tick(dialog, "code")->isChecked());
        EXPECT_FALSE(tick(dialog, "brand")->isChecked());
        EXPECT_EQ(tick(dialog, "brand")->text(), u"Brand"_qs);
        // Code was ticked and is now taken out, brand was not and is now added.
        QTest::mouseClick(tick(dialog, "code"), Qt::LeftButton);
        QTest::mouseClick(tick(dialog, "brand"), Qt::LeftButton);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(result.has_value());
    // Code is gone from its place, brand joins at the end, and the rest keep their order. The
    // unknown key ghost has no tick box and comes through untouched.
    EXPECT_EQ(*result, (QStringList{u"name"_qs, u"sellingPrice"_qs, u"quantity"_qs, u"ghost"_qs, u"brand"_qs}));
}

TEST_F(ProductGridColumnDialogTest, CancelForgetsTheTicks)
{
    const auto result = run([&](VConfirmDialog *dialog) {
        QTest::mouseClick(tick(dialog, "brand"), Qt::LeftButton);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(result.has_value());
    // The dialog did finish, as the outer value shows, but it hands back no list, so the tick on
    // brand is lost.
    EXPECT_EQ(*result, std::nullopt);
}

TEST_F(ProductGridColumnDialogTest, SpeaksArabicInTheArabicLayout)
{
    // Set before the dialog is created, as its language follows the window it opens in.
    window.setLayoutDirection(Qt::RightToLeft);
    const auto result = run([&](VConfirmDialog *dialog) {
        EXPECT_EQ(dialog->title(), u"الأعمدة"_qs);
        EXPECT_EQ(dialog->confirmButton()->label(), u"حفظ"_qs);
        EXPECT_EQ(dialog->cancelButton()->label(), u"إلغاء"_qs);
        EXPECT_EQ(tick(dialog, "brand")->text(), u"العلامة التجارية"_qs);
        dialog->dismiss();
    });
    ASSERT_TRUE(result.has_value());
    // Dismissing counts the same as Cancel: finished, with nothing chosen.
    EXPECT_EQ(*result, std::nullopt);
}

} // namespace
