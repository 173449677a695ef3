/*
 * Tests a scrolling item grid together with the store that keeps a view mode per screen key and
 * the menu action that changes it. The fixture supplies the store, and each grid gets its item
 * widgets from a small label builder. A mode reaches a grid through the store, whether set
 * directly, chosen in the menu or read from preferences. Geometry is read only after the host
 * window has been resized and pending events processed.
 */
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode_action.h"

#include "core/storage/preferences.h"
#include "test_scope.h"
#include "widget_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

namespace {
const QString products = QStringLiteral("products");

AdaptiveItemGrid::ItemBuilder labels()
{
    // The parent passed in owns the label. The index goes into the object name so that a test can
    // check which item sits at which position.
    return [](int index, QWidget *parent) {
        auto *label = new QLabel(QString::number(index), parent);
        label->setObjectName(QStringLiteral("item_%1").arg(index));
        // In one column, 14 rows already need 420 px, more than the 400 px high window of the
        // scrolling test.
        label->setMinimumHeight(30);
        return label;
    };
}

class AdaptiveItemGridTest : public ::testing::Test
{
protected:
    TestScope scope;
    // Declared after `scope` because members are initialised in order and this reference is taken
    // from it.
    ListViewModeStore &store = scope.appScope().service<ListViewModeStore>();
};

struct ModeCase
{
    ListViewMode mode;
    int columns;
    // Width divided by height, compared only for modes with several columns; the 1.0 of
    // single-column modes goes unchecked.
    qreal ratio;
    QMargins padding; // from a padding of 16 at the sides, 8 on top and 24 below
};
} // namespace

TEST_F(AdaptiveItemGridTest, eachModeLaysOutItsColumnsCellsAndPadding)
{
    const QList<ModeCase> cases = {
        {ListViewMode::list, 1, 1.0, QMargins(16, 8, 16, 24)},  {ListViewMode::kanban, 1, 1.0, QMargins(16, 8, 16, 24)},
        {ListViewMode::grid2, 2, 1.0, QMargins(16, 0, 16, 24)}, {ListViewMode::grid3, 3, 0.75, QMargins(16, 0, 16, 24)},
        {ListViewMode::compact, 1, 1.0, QMargins(8, 8, 8, 24)},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(ListViewModeInfo::of(c.mode).storageKey);
        store.setMode(products, c.mode);
        WidgetHost host;
        auto *grid = host.show(new AdaptiveItemGrid(store, products, labels(), QMargins(16, 8, 16, 24)), 400);
        grid->setItemCount(7);
        host.window().resize(400, 600);
        QApplication::processEvents();
        EXPECT_EQ(grid->columnCount(), c.columns);
        EXPECT_EQ(grid->effectivePadding(), c.padding);
        // Asserted rather than expected, since the next lines index into the list.
        ASSERT_EQ(grid->itemViews().size(), 7);
        const QWidget *first = grid->itemViews()[0];
        const QWidget *second = grid->itemViews()[1];
        if (c.columns > 1) {
            EXPECT_DOUBLE_EQ(grid->cellAspectRatio(), c.ratio);
            EXPECT_EQ(first->y(), second->y()) << "the second item shares the first row";
            // At 0.75 a cell 120 wide should be 160 high; the 2 px allow for rounding to whole
            // pixels.
            EXPECT_NEAR(first->width() / c.ratio, first->height(), 2.0);
            // QRect's right() is x + width - 1, hence the extra 1: a cell at 16 that is 100 wide
            // ends at 115, so a neighbour at 124 leaves a gap of 8.
            EXPECT_EQ(second->x() - first->geometry().right() - 1, AdaptiveItemGrid::spacing);
        } else {
            const int gap = c.mode == ListViewMode::compact ? 1 : AdaptiveItemGrid::spacing; // the hairline
            EXPECT_EQ(second->y() - first->geometry().bottom() - 1, gap);
        }
        // Dividers stand only between items, so seven items have six.
        EXPECT_EQ(grid->findChildren<QWidget *>(QStringLiteral("compactDivider")).size(),
                  c.mode == ListViewMode::compact ? 6 : 0);
    }
}

TEST_F(AdaptiveItemGridTest, givenRatioWinsAndRightToLeftGridsStartOnTheRight)
{
    store.setMode(products, ListViewMode::grid2);
    WidgetHost host(Brightness::Light, Qt::RightToLeft);
    auto *grid = host.show(new AdaptiveItemGrid(store, products, labels(), QMargins(16, 8, 16, 24)), 400);
    // Replaces the 1.0 that grid2 has by itself, so cells become twice as high as wide.
    grid->setGridAspectRatio(0.5);
    grid->setItemCount(3);
    host.window().resize(400, 600);
    QApplication::processEvents();
    const QWidget *first = grid->itemViews()[0];
    const QWidget *second = grid->itemViews()[1];
    EXPECT_GT(first->x(), second->x());
    EXPECT_NEAR(first->height(), first->width() * 2.0, 2.0);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(AdaptiveItemGridTest, buildsViewsPageByPageAsTheUserScrolls)
{
    WidgetHost host;
    auto *grid = host.show(new AdaptiveItemGrid(store, products, labels(), QMargins()), 300);
    host.window().resize(300, 400);
    grid->setItemCount(1000);
    QApplication::processEvents();
    EXPECT_EQ(grid->itemViews().size(), AdaptiveItemGrid::pageSize);
    // The scroll range may take several event rounds to appear. Without one, scrolling to the
    // maximum would set 0 again and change nothing; the limit of 20 keeps a failure from hanging.
    for (int i = 0; i < 20 && grid->verticalScrollBar()->maximum() == 0; ++i)
        QApplication::processEvents();
    ASSERT_GT(grid->verticalScrollBar()->maximum(), AdaptiveItemGrid::loadAheadPx);
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const int built = int(grid->itemViews().size());
    EXPECT_GT(built, AdaptiveItemGrid::pageSize);
    EXPECT_LT(built, 1000) << "only what the user scrolled towards is built";
    // Pages must be appended in index order, with no item skipped or built twice.
    for (int i = 0; i < built; ++i)
        ASSERT_EQ(grid->itemViews()[i]->objectName(), QStringLiteral("item_%1").arg(i));
}

TEST_F(AdaptiveItemGridTest, theMenuStoresTheChoiceAndEveryViewOfTheScreenFollows)
{
    WidgetHost host;
    auto *action = new ListViewModeAction(store, QStringLiteral("contacts"));
    host.layout().addWidget(action);
    auto *one = host.show(new AdaptiveItemGrid(store, QStringLiteral("contacts"), labels(), QMargins()));
    // Parented to the window but not handed to the host's show(), so this view has to follow the
    // store without it.
    auto *other = new AdaptiveItemGrid(store, QStringLiteral("contacts"), labels(), QMargins(), &host.window());
    auto *unrelated = new AdaptiveItemGrid(store, products, labels(), QMargins(), &host.window());
    EXPECT_EQ(action->toolTip(), QStringLiteral("View mode"));
    ASSERT_EQ(action->modeMenu()->actions().size(), 4) << "kanban is not offered";
    EXPECT_TRUE(action->actionFor(ListViewMode::list)->property("current").toBool());

    // No events are processed before the checks below, so storing the choice and updating the
    // column counts must finish within this call.
    action->actionFor(ListViewMode::grid2)->trigger();

    EXPECT_EQ(scope.preferences().string(QStringLiteral("list_view_mode.contacts")), QStringLiteral("grid2"));
    EXPECT_EQ(one->columnCount(), 2);
    EXPECT_EQ(other->columnCount(), 2);
    EXPECT_EQ(unrelated->columnCount(), 1);
    EXPECT_TRUE(action->actionFor(ListViewMode::grid2)->font().bold());
    EXPECT_FALSE(action->actionFor(ListViewMode::list)->property("current").toBool());
}

TEST_F(AdaptiveItemGridTest, aStoredKanbanIsAPlainListAndNoMenuEntryIsCurrent)
{
    // Written straight to preferences, before the action and grid exist, as a value left from
    // earlier would be.
    scope.preferences().setString(QStringLiteral("list_view_mode.stock_takes"), QStringLiteral("kanban"));
    ListViewModeAction action(store, QStringLiteral("stock_takes"));
    AdaptiveItemGrid grid(store, QStringLiteral("stock_takes"), labels(), QMargins());
    // The grid reports the stored mode unchanged and falls back to a list only for layout.
    EXPECT_EQ(grid.mode(), ListViewMode::kanban);
    EXPECT_EQ(grid.layoutMode(), ListViewMode::list);
    for (QAction *entry : action.modeMenu()->actions())
        EXPECT_FALSE(entry->property("current").toBool()) << entry->text().toStdString();
}
