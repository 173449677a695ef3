#include "shared/widgets/data_text.h"

#include "shared/widgets/v_contact_row_delegate.h"
#include "shared/widgets/v_text.h"
#include "text_runs.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

#include <functional>

namespace {

// One way a list row or a label paints a text from data into a 400 by 60 box.
struct DataTextPainter
{
    const char *name;
    std::function<void(TextRunRecorder &, const QString &, Qt::LayoutDirection)> paint;
};

void paintWithHelper(TextRunRecorder &device, const QString &text, Qt::LayoutDirection direction)
{
    QPainter painter(&device);
    painter.setLayoutDirection(direction);
    DataText::draw(painter, QRectF(0, 0, 400, 60), Qt::AlignLeading | Qt::AlignVCenter, text, direction,
                   Qt::ElideRight);
}

void paintVText(TextRunRecorder &device, const QString &text, Qt::LayoutDirection direction)
{
    // The atom takes the direction of the screen it is on.
    QWidget screen;
    screen.setLayoutDirection(direction);
    auto *label = new VText(text, AppTextStyle::sans(14, 400), &screen);
    label->resize(400, 60);
    label->render(&device);
}

void paintContactRow(TextRunRecorder &device, const QString &text, Qt::LayoutDirection direction)
{
    Contact contact;
    contact.name = text;
    VContactRowDelegate delegate([&contact](int) -> const Contact & { return contact; }, 16);
    QStandardItemModel model(1, 1);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, VContactRowDelegate::rowHeight);
    option.direction = direction;
    QPainter painter(&device);
    painter.setLayoutDirection(direction);
    delegate.paint(&painter, option, model.index(0, 0));
}

struct Reading
{
    QString text;
    // What a reader sees of it, from the left.
    QString shown;
    // A figure rather than a name: the rows that list contacts show none.
    bool figure = false;
};

TEST(DataTextTest, DataReadsInItsOwnDirectionWhateverTheInterfaces)
{
    struct Painter
    {
        DataTextPainter painter;
        bool paintsFigures;
    };
    const Painter painters[] = {
        {{"the helper", paintWithHelper}, true},
        {{"a text atom", paintVText}, true},
        {{"the contact row", paintContactRow}, false},
    };
    const Reading readings[] = {
        // A Latin name keeps its order in an Arabic list.
        {u"50 ml"_qs, u"50 ml"_qs},
        {u"Rose Oud 100 ml"_qs, u"Rose Oud 100 ml"_qs},
        // An Arabic name keeps its order in an English list: its first word at the right.
        {u"عطر Oud"_qs, u"Oud "_qs + TextRunRecorder::mirrored(u"عطر"_qs)},
        // A figure keeps its sign before it.
        {u"-60.0"_qs, u"-60.0"_qs, true},
        {u"+5.0"_qs, u"+5.0"_qs, true},
    };
    for (const Painter &painter : painters) {
        for (const Reading &reading : readings) {
            if (reading.figure && !painter.paintsFigures)
                continue;
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                SCOPED_TRACE(testing::Message() << painter.painter.name << ", " << reading.text.toStdString() << ", "
                                                << (direction == Qt::RightToLeft ? "Arabic" : "English"));
                TextRunRecorder device;
                painter.painter.paint(device, reading.text, direction);
                EXPECT_TRUE(device.visual().contains(reading.shown)) << device.visual().toStdString();
            }
        }
    }
}

TEST(DataTextTest, ALeadingTextSitsAtTheInterfacesStartEdge)
{
    for (const char *text : {"50 ml", "عطر Oud"}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(testing::Message() << text << (direction == Qt::RightToLeft ? " Arabic" : " English"));
            TextRunRecorder device;
            paintWithHelper(device, QString::fromUtf8(text), direction);
            ASSERT_FALSE(device.runs().isEmpty());
            qreal leftmost = 400;
            for (const TextRunRecorder::Run &run : device.runs())
                leftmost = std::min(leftmost, run.at.x());
            if (direction == Qt::LeftToRight)
                EXPECT_LT(leftmost, 2);
            else
                EXPECT_GT(leftmost, 300);
        }
    }
}

TEST(DataTextTest, DirectionIsThatOfTheFirstStrongCharacter)
{
    EXPECT_EQ(DataText::direction(u"50 ml"), Qt::LeftToRight);
    EXPECT_EQ(DataText::direction(u"١٠ عطر Oud"), Qt::RightToLeft);
    EXPECT_EQ(DataText::direction(u"-60.0"), Qt::LeftToRight);
    EXPECT_EQ(DataText::direction(u""), Qt::LeftToRight);
}

} // namespace
