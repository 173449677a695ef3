#pragma once

#include "features/onboarding/ui/widgets/onboarding_icons.h"

#include <QWidget>

// A picture in its colour on a disc of the same colour, faint: the head of an introduction page.
class IconCircle : public QWidget
{
    Q_OBJECT

public:
    static constexpr int diameter = 120;
    static constexpr int iconSize = 56;
    static constexpr qreal discOpacity = 0.1;

    IconCircle(OnboardingIcon icon, const QColor &color, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {diameter, diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingIcon m_icon;
    QColor m_color;
};
