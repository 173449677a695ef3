#pragma once

#include "shared/widgets/v_button_surface.h"

#include <functional>

// The button that opens a filter sheet: a tune icon and "Filter", followed by the number of
// active filter groups in small bold white digits on a primary-coloured badge while any is set.
// On an app bar it is a bare label that takes the primary colour while a filter is set; in a
// tab it is the full-width outlined button.
class FilterButton : public VButtonSurface
{
    Q_OBJECT

public:
    enum class Style { bar, outlined };

    explicit FilterButton(Style style, std::function<void()> onPressed = {}, QWidget *parent = nullptr);

    Style style() const { return m_style; }
    int activeCount() const { return m_count; }
    void setActiveCount(int count);
    QString label() const;

    VButtonSpec look() const override;
    VButtonDims dims() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A filter button always opens its sheet, by its action or by a connection to clicked.
    bool hasAction() const override { return true; }
    void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) override;
    void changeEvent(QEvent *event) override;

private:
    QFont captionFont() const;
    qreal badgeWidth() const;
    void refreshName();

    Style m_style;
    std::function<void()> m_onPressed;
    int m_count = 0;
};
