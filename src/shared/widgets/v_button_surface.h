#pragma once

#include "core/theme/app_colors.h"

#include <QAbstractButton>
#include <QPointF>

#include <chrono>
#include <optional>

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

// What the surface paints under its content: fill and outline (half opacity already applied when
// disabled) and the corner radius.
struct VButtonDecoration
{
    QColor fill;
    QColor border;
    qreal radius = 0;

    bool operator==(const VButtonDecoration &) const = default;
};

// What every design-system button stands on: the rounded fill and outline of its colours, the
// hover, press and splash tints, the keyboard focus overlay, the hand cursor, and activation
// by click, Space or Enter. A disabled surface draws its fill and outline at half opacity,
// keeps the arrow cursor and shows no ink. A change of fill, outline or corners (a new variant,
// colour or size, being enabled or disabled) fades over lookDuration; a change of theme recolours
// at once. Subclasses give the colours, the measures and the content.
class VButtonSurface : public QAbstractButton
{
    Q_OBJECT

public:
    // How long the splash takes to spread across the button.
    static constexpr std::chrono::milliseconds splashDuration{300};
    // How long a change of fill, outline or corners takes.
    static constexpr std::chrono::milliseconds lookDuration{200};

    explicit VButtonSurface(QWidget *parent = nullptr);

    // The colours and measures the surface paints with now.
    virtual VButtonSpec look() const = 0;
    virtual VButtonDims dims() const = 0;

    // The decoration drawn now: part way between the old and the new one while a change fades.
    VButtonDecoration shownDecoration() const;
    // The decoration that look() and dims() ask for.
    VButtonDecoration targetDecoration() const;
    // The fade between two decorations; null until the first change.
    QVariantAnimation *lookTransition() const { return m_lookTransition; }

protected:
    // Whether a click does anything: without an action there is no ink, whatever the look.
    virtual bool hasAction() const = 0;
    // Whether the surface looks and acts disabled (half-opacity fill, arrow cursor).
    virtual bool looksDisabled() const { return !isEnabled(); }
    // Draws the content into the rectangle inside the padding.
    virtual void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) = 0;

    // Re-reads the cursor after a change of action or enabled state.
    void refreshCursor();
    // Subclasses call this after a change that may alter look() or dims(): the decoration fades
    // to the new one (or snaps when `animate` is false, the surface is hidden or motion is off).
    void refreshLook(bool animate = true);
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
    QVariantAnimation *m_lookTransition = nullptr;
    std::optional<VButtonDecoration> m_target;
    VButtonDecoration m_fadeFrom;
    QPointF m_splashCentre;
    bool m_keyboardFocus = false;
};
