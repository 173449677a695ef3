#pragma once

#include "shared/widgets/v_button_surface.h"
#include "shared/widgets/v_icons.h"

#include <functional>
#include <optional>

class QVariantAnimation;

// The text button of the design system: a caption on one line, cut with an ellipsis when it
// does not fit, after an optional leading icon, in the colours of its variant and the measures
// of its size.
//
// The button is enabled exactly when it has an action and is not loading; it sets its own
// enabled state from those two, so give it an action with setOnPressed rather than calling
// setEnabled. While loading it shows only a spinner and refuses clicks. The caption is shown
// as plain text. The toolkit icon is QAbstractButton::icon() (setIcon); an icon of the line
// set given with setDsIcon is shown instead when both are given.
class VButton : public VButtonSurface
{
    Q_OBJECT

public:
    // One turn of the loading spinner.
    static constexpr std::chrono::milliseconds spinnerPeriod{1000};

    VButton(const QString &label, VButtonVariant variant, VButtonSize size, QWidget *parent = nullptr);

    // The colours of a variant for a brightness; `override` recolours the fill and outline of
    // primary, danger and warn and the caption and icon of outlined and ghost, and nothing of
    // ink and accentOutlined.
    static VButtonSpec resolveSpec(VButtonVariant variant, const std::optional<QColor> &override,
                                   Brightness brightness);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    VButtonVariant variant() const { return m_variant; }
    void setVariant(VButtonVariant variant);
    VButtonSize buttonSize() const { return m_size; }
    void setButtonSize(VButtonSize size);
    std::optional<VIconData> dsIcon() const { return m_dsIcon; }
    void setDsIcon(const std::optional<VIconData> &icon);
    std::optional<QColor> color() const { return m_color; }
    void setColor(const std::optional<QColor> &color);

    // What a click does; an empty function disables the button.
    void setOnPressed(std::function<void()> action);
    bool hasOnPressed() const { return bool(m_onPressed); }
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool isFullWidth() const { return m_fullWidth; }
    // A full-width button takes all the width its layout offers and centres its content.
    void setFullWidth(bool fullWidth);

    VButtonSpec look() const override;
    VButtonDims dims() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hasAction() const override { return bool(m_onPressed); }
    void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshState();
    void refreshGeometry();
    void refreshSizePolicy();
    QFont captionFont() const;
    bool showsIcon() const;
    qreal contentHeight() const;

    QString m_label;
    VButtonVariant m_variant;
    VButtonSize m_size;
    std::optional<VIconData> m_dsIcon;
    std::optional<QColor> m_color;
    std::function<void()> m_onPressed;
    bool m_loading = false;
    bool m_fullWidth = false;
    QVariantAnimation *m_spinner;
};
