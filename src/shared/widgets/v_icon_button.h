#pragma once

#include "shared/widgets/v_button_surface.h"
#include "shared/widgets/v_icons.h"

#include <functional>
#include <optional>

// The square, icon-only sibling of VButton. It always looks enabled and shows the hand cursor;
// without an action a click does nothing and shows no ink. The tooltip is also its accessible
// name, since it has no caption.
class VIconButton : public VButtonSurface
{
    Q_OBJECT

public:
    static constexpr int defaultEdge = 36;
    static constexpr int defaultIconEdge = 18;

    VIconButton(VIconData icon, const QString &tooltip, VButtonVariant variant, QWidget *parent = nullptr);
    // The ghost back button of a screen: its chevron points to the start edge of the layout the
    // button is in when it is painted, so it turns with the language whenever the screen was made.
    static VIconButton *back(const QString &tooltip, QWidget *parent);

    // VButton's colours, except that danger and warn keep their own fill whatever the override.
    static VButtonSpec specFor(VButtonVariant variant, const std::optional<QColor> &override, Brightness brightness);

    VIconData dsIcon() const;
    // Setting an icon makes a back button an ordinary one.
    void setDsIcon(VIconData icon);
    VButtonVariant variant() const { return m_variant; }
    void setVariant(VButtonVariant variant);
    // The edge of the square button and of its icon, in logical pixels.
    int edge() const { return m_edge; }
    void setEdge(int edge);
    int iconEdge() const { return m_iconEdge; }
    void setIconEdge(int edge);
    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor> &color);
    void setTooltip(const QString &tooltip);

    void setOnPressed(std::function<void()> action);
    bool hasOnPressed() const { return bool(m_onPressed); }

    VButtonSpec look() const override;
    VButtonDims dims() const override;
    QSize sizeHint() const override { return {m_edge, m_edge}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hasAction() const override { return bool(m_onPressed); }
    // Never disabled: the look and the cursor stay whether or not there is an action.
    bool looksDisabled() const override { return false; }
    void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) override;

private:
    VIconData m_icon;
    bool m_pointsBack = false;
    VButtonVariant m_variant;
    int m_edge = defaultEdge;
    int m_iconEdge = defaultIconEdge;
    std::optional<QColor> m_color;
    std::function<void()> m_onPressed;
};
