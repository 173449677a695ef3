#pragma once

#include <QPointer>
#include <QWidget>

// What every modal dialog of the app stands on: a translucent barrier over the whole window that
// takes every click, key and shortcut meant for the window behind it, and a panel centred on it,
// as wide as the window allows up to the dialog's width and as tall as its content. A tap on the
// barrier, Escape and the back key dismiss the dialog; Tab cycles through its own controls. The
// keyboard focus goes back where it was when the dialog leaves.
class VModalOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr int windowMargin = 20;

    ~VModalOverlay() override;

    QWidget *panel() const { return m_panel; }
    // Closes without an answer, as the barrier, Escape and the back key do.
    virtual void dismiss() = 0;

protected:
    VModalOverlay(QWidget *window, int maxWidth);

    // The panel the dialog builds; the overlay places it.
    void setPanel(QWidget *panel) { m_panel = panel; }
    // Shows the dialog over the window with `focus` (the dialog itself when null) focused.
    void present(QWidget *focus);
    // Hides the dialog, hands the focus back and deletes it later.
    void leave();
    // Centres the panel at the height its content asks for the width it gets.
    void place();

    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool isInside(const QObject *object) const;

private:
    // The panel's width in this window, and the height its content asks at that width, within
    // the window.
    int panelWidth() const;
    int panelHeight(int width) const;

    int m_maxWidth;
    QWidget *m_panel = nullptr;
    QPointer<QWidget> m_previousFocus;
    bool m_pressOnBarrier = false;
};
