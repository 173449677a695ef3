#pragma once

#include "core/theme/app_colors.h"

#include <QAbstractButton>
#include <QPointF>

#include <chrono>

class QVariantAnimation;

// The colour sets of the design system's buttons.
enum class VButtonVariant { primary, ink, outlined, accentOutlined, ghost, danger, warn };
// The three sizes of a text button.
enum class VButtonSize { sm, md, lg };

// The colours of one button: its fill, the tint of hover, press and splash, the colour of
// caption, icon and spinner, and the outline.
struct VButtonSpec
{
    QColor background;
    QColor tint;
    QColor foreground;
    QColor border;

    bool operator==(const VButtonSpec &) const = default;
};

// The measures of one button, in logical pixels.
struct VButtonDims
{
    qreal paddingX;
    qreal paddingY;
    qreal radius;
    qreal fontSize; // of the caption, and the edge of the spinner
    qreal iconSize;
    qreal gap; // between icon and caption
    qreal minHeight;

    static VButtonDims of(VButtonSize size);
    // The square icon button of edge `edge` showing an icon of `iconEdge`.
    static VButtonDims iconButton(qreal edge, qreal iconEdge);
};

// What every design-system button stands on: the rounded fill and outline of its colours, the
// hover, press and splash tints, the keyboard focus overlay, the hand cursor, and activation
// by click, Space or Enter. A disabled surface draws its fill and outline at half opacity,
// keeps the arrow cursor and shows no ink. Subclasses give the colours, the measures and the
// content.
class VButtonSurface : public QAbstractButton
{
    Q_OBJECT

public:
    // How long the splash takes to spread across the button.
    static constexpr std::chrono::milliseconds splashDuration{300};

    explicit VButtonSurface(QWidget *parent = nullptr);

    // The colours and measures the surface paints with now.
    virtual VButtonSpec look() const = 0;
    virtual VButtonDims dims() const = 0;

protected:
    // Whether a click does anything: without an action there is no ink, whatever the look.
    virtual bool hasAction() const = 0;
    // Whether the surface looks and acts disabled (half-opacity fill, arrow cursor).
    virtual bool looksDisabled() const { return !isEnabled(); }
    // Draws the content into the rectangle inside the padding.
    virtual void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) = 0;

    // Re-reads the cursor after a change of action or enabled state.
    void refreshCursor();
    // The surface's own height for a content of this height.
    int surfaceHeight(qreal contentHeight) const;

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool inkActive() const { return hasAction() && !looksDisabled(); }

    QVariantAnimation *m_splash;
    QPointF m_splashCentre;
    bool m_keyboardFocus = false;
};
