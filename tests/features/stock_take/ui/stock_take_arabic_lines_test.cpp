/*
 * Checks how stock take lines look once painted: the order of mixed Arabic and Latin text, and the
 * room a count field leaves for its digits. The first test paints the line lists of the count and
 * the report into a text recorder and searches what it caught. The second clicks a line open under
 * the application's theme and compares the height of the text box with that of the digits. Both
 * reach the count screen through openCount, which waits until loading is over.
 */
#include "stock_take_screen_shop.h"

#include "core/theme/app_theme.h"
#include "features/stock_take/providers/stock_take_items_model.h"
#include "features/stock_take/ui/screens/stock_take_count_screen.h"
#include "features/stock_take/ui/screens/stock_take_report_screen.h"
#include "text_runs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// A missing screen fails the expectation but does not stop the test, so the caller has to assert
// the result before using it. Any view other than loading ends the wait.
StockTakeCountScreen *openCount(StockTakeScreenShop &shop, const QString &id)
{
    shop.open(u"/stock-take/"_qs + id + u"/count"_qs);
    auto *screen = shop.screen<StockTakeCountScreen>();
    EXPECT_TRUE(screen);
    if (screen) {
        EXPECT_TRUE(waitUntil([&] { return screen->view() != StockTakeCountScreen::View::loading; }));
    }
    return screen;
}

// The lines of a stock take in Arabic: a Latin name keeps its order, a variance keeps its sign
// before its figure ("-37.0", never "37.0-"), in the count and in the report.
TEST(StockTakeArabicLines, namesAndSignedVariancesReadInTheirOwnOrder)
{
    StockTakeScreenShop shop(u"ar"_qs);
    // The signs come from counted minus system: 0 - 37 gives -37.0 and 10 - 5 gives +5.0.
    const QString counting = shop.take({}, {{u"50 ml Rose"_qs, 37, 0.0}, {u"عطر Oud"_qs, 5, 10.0}});
    StockTakeCountScreen *screen = openCount(shop, counting);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->model()->rowCount(), 2);
    TextRunRecorder count;
    // Rendering the viewport runs the list's real painting, so the checks below see the text as
    // drawn and not as the model holds it.
    screen->listView()->viewport()->render(&count);
    EXPECT_TRUE(count.visual().contains(u"50 ml Rose"_qs)) << count.visual().toStdString();
    EXPECT_TRUE(count.visual().contains(u"-37.0"_qs)) << count.visual().toStdString();
    EXPECT_TRUE(count.visual().contains(u"+5.0"_qs)) << count.visual().toStdString();
    // The name starts with Arabic, so it runs from the right: seen from left to right, the Latin
    // word comes first and the Arabic letters follow in mirrored order.
    EXPECT_TRUE(count.visual().contains(u"Oud "_qs + TextRunRecorder::mirrored(u"عطر"_qs)))
        << count.visual().toStdString();

    const QString done = shop.take({.reference = u"ST-0002"_qs, .status = u"completed"_qs},
                                   {{u"50 ml Rose"_qs, 37, 0.0}, {u"عطر Oud"_qs, 5, 10.0}});
    shop.open(u"/stock-take/"_qs + done + u"/report"_qs);
    auto *report = shop.screen<StockTakeReportScreen>();
    ASSERT_TRUE(report);
    ASSERT_TRUE(waitUntil([&] { return report->view() == StockTakeReportScreen::View::report; }));
    QListView *list = report->lineList();
    ASSERT_TRUE(list);
    TextRunRecorder lines;
    list->viewport()->render(&lines);
    EXPECT_TRUE(lines.visual().contains(u"50 ml Rose"_qs)) << lines.visual().toStdString();
    EXPECT_TRUE(lines.visual().contains(u"-37.0"_qs)) << lines.visual().toStdString();
    EXPECT_TRUE(lines.visual().contains(u"+5.0"_qs)) << lines.visual().toStdString();
}

// Under the application's theme, whose fields have a roomy padding, the count field opened on a
// line still has the height to show its digits.
TEST(StockTakeCountFieldLook, theOpenedCountFieldShowsItsDigits)
{
    auto &app = *static_cast<QApplication *>(QCoreApplication::instance());
    // Style sheet, palette and font belong to the whole application, so they are kept here and put
    // back at the end. Otherwise later tests in the same process would run under this theme.
    const QString sheet = app.styleSheet();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    AppTheme::apply(app, Brightness::Light);
    {
        // The inner block destroys the shop before the former look is put back.
        StockTakeScreenShop shop;
        const QString id = shop.take({}, {{u"Tea"_qs, 7}});
        StockTakeCountScreen *screen = openCount(shop, id);
        ASSERT_TRUE(screen);
        QTest::mouseClick(screen->listView()->viewport(), Qt::LeftButton, {}, screen->fieldRect(0).center());
        StockTakeScreenShop::settle();
        auto *field = screen->listView()->viewport()->findChild<QLineEdit *>(u"stockTakeCountField"_qs);
        ASSERT_TRUE(field);
        // Applies the style to the field now, so that the measures below are those of its final
        // look.
        field->ensurePolished();
        QStyleOptionFrame option;
        option.initFrom(field);
        option.rect = field->contentsRect();
        // The style is asked for the text area as a line edit would ask it: from the contents
        // rectangle, with a frame width only when the field has a frame.
        option.lineWidth =
            field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
        const QRect text = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        // The tight rectangle covers the drawn digits alone, without the font's full ascent and
        // descent, so the check asks only that the figures themselves fit.
        const int digits = field->fontMetrics().tightBoundingRect(u"0123456789"_qs).height();
        EXPECT_GE(text.height(), digits) << "the field's text box is " << text.height() << " high";
    }
    app.setStyleSheet(sheet);
    QApplication::setPalette(palette);
    QApplication::setFont(font);
}

} // namespace
