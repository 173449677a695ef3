#pragma once

// What the tests of the small design-system atoms add to widget_host.h: rendering at a chosen
// size, finding the pixels painted in one colour, and checking that nothing is cut off.

#include "widget_host.h"

#include <QTest>

namespace atom_rendering {

inline void setBrightness(QWidget &widget, Brightness brightness)
{
    widget.setPalette(AppTheme::of(brightness).palette());
}

// The widget resized to `size` and drawn onto a transparent image.
inline QImage render(QWidget &widget, QSize size)
{
    widget.resize(size);
    return renderImage(widget);
}

inline bool closeTo(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The pixels within `tolerance` of `color`: how many and where.
struct Ink
{
    int count = 0;
    QRect bounds;
};

inline Ink inkOf(const QImage &image, const QColor &color, int tolerance = 24)
{
    Ink ink;
    const QColor target = color.toRgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (closeTo(image.pixelColor(x, y).toRgb(), target, tolerance)) {
                ++ink.count;
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

// Content painted in `ink` is whole at the widget's own size hint: with room to spare around it
// (an even amount, so centred content moves by whole pixels) the same number of pixels shows.
inline void expectWholeAtSizeHint(QWidget &widget, const QColor &ink)
{
    const QSize hint = widget.sizeHint();
    const Ink tight = inkOf(render(widget, hint), ink);
    const Ink roomy = inkOf(render(widget, hint + QSize(40, 10)), ink);
    EXPECT_GT(tight.count, 10) << "hardly anything drawn";
    EXPECT_EQ(tight.count, roomy.count) << "some of it was cut off at the size hint " << hint.width() << "x"
                                        << hint.height() << (widget.isRightToLeft() ? " (rtl)" : " (ltr)");
}

// A click at a point of the window lands on whatever is topmost there, as a real one would
// (QTest hands its events straight to the widget it is given).
inline QWidget *clickAt(QWidget &window, QPoint point)
{
    QWidget *target = window.childAt(point);
    if (!target)
        target = &window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, point));
    return target;
}

inline const Qt::LayoutDirection bothDirections[] = {Qt::LeftToRight, Qt::RightToLeft};

} // namespace atom_rendering
