#pragma once

#include <QWidget>

#include <functional>

// A row of a catalogue list that reacts to a click as a whole: it shades while the pointer is
// over it or presses it, and a click released inside it runs the tap action.
class CatalogueRow : public QWidget
{
    Q_OBJECT

public:
    explicit CatalogueRow(std::function<void()> onTap, QWidget *parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    // The press under way will not end in a tap.
    void cancelPress();
    bool isPressed() const { return m_pressed; }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
    bool m_hovered = false;
};
