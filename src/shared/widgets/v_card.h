#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class VText;

// The bordered surface most screens put their content on: a rounded box (radius 14) in the
// card colour with a 1-wide outline, or a dashed one, around an optional caption row (a small
// muted title filling the width and an action at its end) and the content, which stretches
// across the width. The card is as high as its content.
//
// With an action for taps the whole card is clickable and focusable (Enter or Space activates
// it). The card owns the widgets it is given; giving another one deletes the previous one.
class VCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int defaultPadding = 20;
    // The gap between the caption row and the content.
    static constexpr int captionGap = 14;

    explicit VCard(QWidget *child = nullptr, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    void setChild(QWidget *child);
    std::optional<QString> title() const { return m_title; }
    void setTitle(const std::optional<QString> &title);
    QWidget *action() const { return m_action; }
    void setAction(QWidget *action);
    QMargins padding() const;
    void setPadding(const QMargins &padding);
    bool isDashed() const { return m_dashed; }
    void setDashed(bool dashed);
    // The outline colour; by default the theme's border colour.
    std::optional<QColor> borderColor() const { return m_borderColor; }
    void setBorderColor(const std::optional<QColor> &color);
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return bool(m_onTap); }

    // What the card paints with now.
    QColor resolvedBackground() const;
    QColor resolvedBorderColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refreshCaption();

    QVBoxLayout *m_layout;
    QWidget *m_captionRow;
    QHBoxLayout *m_captionLayout;
    VText *m_titleLabel;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_action;
    std::optional<QString> m_title;
    std::optional<QColor> m_borderColor;
    std::function<void()> m_onTap;
    bool m_dashed = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};
