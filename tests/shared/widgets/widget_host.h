#pragma once

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A top-level window in the light or the dark theme and a layout direction, holding the widget
// under test in a column. The theme is set on the window, not the application, so tests do not
// disturb each other.
class WidgetHost
{
public:
    explicit WidgetHost(Brightness brightness = Brightness::Light, Qt::LayoutDirection direction = Qt::LeftToRight)
        : m_window(std::make_unique<QWidget>()), m_layout(new QVBoxLayout(m_window.get()))
    {
        m_window->setPalette(AppTheme::of(brightness).palette());
        m_window->setLayoutDirection(direction);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
    }

    QWidget &window() { return *m_window; }
    QVBoxLayout &layout() { return *m_layout; }

    // Adds the widget and shows the window `width` wide, so layouts have run.
    template <class W> W *show(W *widget, int width = 320)
    {
        m_layout->addWidget(widget);
        m_window->resize(width, std::max(1, m_window->sizeHint().height()));
        m_window->show();
        m_layout->activate();
        return widget;
    }

    void setBrightness(Brightness brightness) { m_window->setPalette(AppTheme::of(brightness).palette()); }

private:
    std::unique_ptr<QWidget> m_window;
    QVBoxLayout *m_layout;
};

// The widget and its children drawn onto a transparent image of the widget's size.
inline QImage renderImage(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline QColor pixelAt(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y).toRgb();
}

// Colours agree to within `tolerance` on each channel (antialiasing and rounding).
inline ::testing::AssertionResult sameColor(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    const QColor a = actual.toRgb(), e = expected.toRgb();
    if (std::abs(a.red() - e.red()) <= tolerance && std::abs(a.green() - e.green()) <= tolerance &&
        std::abs(a.blue() - e.blue()) <= tolerance && std::abs(a.alpha() - e.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << a.name(QColor::HexArgb).toStdString() << ", expected "
                                         << e.name(QColor::HexArgb).toStdString();
}

// A drag with the left button from `from` (in `target`) by `dy` pixels, delivered as the
// toolkit would: to `target`, and on to its parents while nobody takes it.
inline void dragVertically(QWidget *target, QPoint from, int dy)
{
    const QPointF start(from), end = start + QPointF(0, dy);
    QMouseEvent press(QEvent::MouseButtonPress, start, target->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent move(QEvent::MouseMove, end, target->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end, target->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}
