#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <optional>

// Shows one icon of the line-icon set in a square of `size` logical pixels.
//
// Its colour is the one given; else the icon colour of the nearest ancestor that sets the
// AppTheme::iconColorProperty property, then that of the application (the applied theme's
// secondary text colour); else black.
class VIcon : public QWidget
{
    Q_OBJECT

public:
    explicit VIcon(VIconData icon, int size, QWidget *parent = nullptr);
    VIcon(VIconData icon, int size, const QColor &color, QWidget *parent = nullptr);

    VIconData icon() const { return m_icon; }
    void setIcon(VIconData icon);
    int iconSize() const { return m_size; }
    void setIconSize(int size);
    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor> &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

    // The colour the icon is painted in now.
    QColor resolvedColor() const;
    // The ambient icon colour at `widget`, as described above.
    static QColor ambientColor(const QWidget *widget);

    QSize sizeHint() const override { return {m_size, m_size}; }

    // The icon as a QIcon for buttons, actions and menus: drawn afresh at whatever size and
    // device pixel ratio is asked for, in `color`, and in `disabledColor` when disabled (by
    // default `color` at half opacity).
    static QIcon toIcon(VIconData icon, const QColor &color, const std::optional<QColor> &disabledColor = {},
                        qreal strokeWidth = AppStroke::icon);
    // The icon in a transparent pixmap of size by size logical pixels.
    static QPixmap toPixmap(VIconData icon, int size, const QColor &color, qreal devicePixelRatio = 1.0,
                            qreal strokeWidth = AppStroke::icon);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Takes a new value and repaints; false when nothing changed.
    template <class T> bool assign(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        update();
        return true;
    }

    VIconData m_icon;
    int m_size;
    std::optional<QColor> m_color;
    qreal m_strokeWidth = AppStroke::icon;
};
