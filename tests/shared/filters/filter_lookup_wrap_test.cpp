/*
 * Checks where a lookup places its chips and how long a chip lives. Chips are found by object
 * name, which is a fixed prefix followed by the item's id. The first test flushes the layout and
 * measures positions in both reading directions; the second keeps a pointer to a chip to show that
 * a new selection reuses it, while a new item list removes it.
 */
#include "shared/filters/ui/filter_lookup_multi_select.h"

#include "core/theme/app_motion.h"
#include "shared/widgets/v_chip.h"

#include "../widgets/widget_host.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVariantAnimation>

namespace {
// The name serves as both id and label, so it decides the chip's width as well as its object name.
std::vector<FilterPickItem> labels(const QStringList &names)
{
    std::vector<FilterPickItem> items;
    for (const QString &name : names)
        items.push_back({name, name});
    return items;
}

VChip *chip(QWidget *lookup, const QString &id)
{
    return lookup->findChild<VChip *>(QStringLiteral("lookupChip_") + id);
}
} // namespace

TEST(FilterLookupWrapTest, ChipsFlowFromTheStartEdgeAndWrapWhenTheLineIsFull)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        WidgetHost host(Brightness::Light, direction);
        auto *lookup = host.show(new FilterLookupMultiSelect({}, {}, QStringLiteral("None")), 240);
        // Short and long labels: a fixed grid would give each the same cell.
        lookup->setItems(labels(
            {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Cccccccccccccccc"), QStringLiteral("D")}));
        // Positions are measured below, so the pending layout requests have to run first.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        host.layout().activate();

        VChip *a = chip(lookup, QStringLiteral("A")), *b = chip(lookup, QStringLiteral("B"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->width(), a->sizeHint().width()) << "each chip keeps its own width";
        EXPECT_EQ(a->y(), b->y()) << "short chips share a line";
        if (rtl) {
            // The row is mirrored: the first chip ends on the last pixel column, which is the
            // width minus one. If it starts at x = 200, the second must end at 193, leaving the
            // six columns from 194 to 199 free.
            EXPECT_EQ(a->geometry().right(), lookup->width() - 1);
            EXPECT_EQ(b->geometry().right(), a->x() - 6 - 1);
        } else {
            EXPECT_EQ(a->x(), 0);
            // right() is the last column inside the chip. If that is 29, the next chip starts at
            // 36, after a gap of six.
            EXPECT_EQ(b->x(), a->geometry().right() + 1 + 6);
        }
        // Every change of y counts as a new line, and -1 makes the first chip open one. This works
        // because the ids are visited in the order the chips flow.
        int lines = 0, lastY = -1;
        for (const QString &id :
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Cccccccccccccccc"), QStringLiteral("D")}) {
            VChip *c = chip(lookup, id);
            EXPECT_GE(c->x(), 0);
            EXPECT_LE(c->geometry().right(), lookup->width() - 1) << "no chip runs past the edge";
            if (c->y() != lastY) {
                ++lines;
                lastY = c->y();
            }
        }
        EXPECT_GE(lines, 2) << "the long chip wraps onto a line of its own";
        // The lookup has to grow until the last line fits.
        EXPECT_GE(lookup->height(), lastY + a->height());
    }
}

TEST(FilterLookupWrapTest, AChangeOfSelectionFadesTheSameChip)
{
    AppMotion::Override motion(true);
    WidgetHost host;
    auto *lookup = host.show(new FilterLookupMultiSelect({}, {}, QStringLiteral("None")));
    lookup->setItems(labels({QStringLiteral("a"), QStringLiteral("b")}));
    // Kept to compare identity: the selected chip must be this very object.
    VChip *before = chip(lookup, QStringLiteral("b"));
    ASSERT_NE(before, nullptr);
    lookup->setSelectedIds({QStringLiteral("b")});
    EXPECT_EQ(chip(lookup, QStringLiteral("b")), before);
    EXPECT_TRUE(before->isSelected());
    ASSERT_NE(before->transition(), nullptr);
    EXPECT_EQ(before->transition()->state(), QAbstractAnimation::Running);

    lookup->setItems(labels({QStringLiteral("a")}));
    // A widget waiting for deferred deletion can still be found as a child, so the deletion is
    // carried out before the search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(chip(lookup, QStringLiteral("b")), nullptr) << "a chip whose item went is gone";
}
