#pragma once

#include "shared/widgets/v_button_surface.h"

#include <functional>

// The statement tab's full-width outlined filter button: a tune icon and "Filter", followed by
// the number of active filter groups in small bold white digits on a primary-coloured rounded
// badge while any is set.
class ContactStatementFilterButton : public VButtonSurface
{
    Q_OBJECT

public:
    explicit ContactStatementFilterButton(std::function<void()> onPressed, QWidget *parent = nullptr);

    int activeCount() const { return m_count; }
    void setActiveCount(int count);
    QString label() const;

    VButtonSpec look() const override;
    VButtonDims dims() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hasAction() const override { return bool(m_onPressed); }
    void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) override;
    void changeEvent(QEvent *event) override;

private:
    QFont captionFont() const;
    qreal badgeWidth() const;

    std::function<void()> m_onPressed;
    int m_count = 0;
};
