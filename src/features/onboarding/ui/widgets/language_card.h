#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// One language of the picker: a globe on a tile, the language's name and, beneath it, the name
// in the other language. Pressing it fills it with the accent and shrinks it a little;
// releasing it over the card clicks it, dragging off first cancels the press.
class LanguageCard : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal radius = 16;
    static constexpr int paddingX = 16;
    static constexpr int paddingY = 24;
    static constexpr int tileSize = 52;
    static constexpr int tileIconSize = 24;
    static constexpr int tileGap = 14;
    static constexpr int titleGap = 4;
    static constexpr qreal pressedScale = 0.97;
    static constexpr int scaleMs = 150;

    LanguageCard(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    // The size the card is drawn at, 1 at rest; it eases towards pressedScale while pressed.
    qreal scale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void animateScale(qreal to);

    QString m_title;
    QString m_subtitle;
    qreal m_scale = 1;
    // Focus that came by the keyboard shows as an outline; focus from a click or from the
    // window opening does not.
    bool m_keyboardFocus = false;
    QVariantAnimation *m_scaleAnimation;
};
