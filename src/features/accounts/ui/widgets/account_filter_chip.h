#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QVariantAnimation;

// One chip of the chart's type row: selected, it is tinted with its colour (the theme's primary
// without one) and its label turns semi-bold; the change of look fades over 200 ms.
class AccountFilterChip : public QAbstractButton
{
    Q_OBJECT

public:
    AccountFilterChip(const QString &label, std::optional<QColor> color, QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor tint() const;

    std::optional<QColor> m_color;
    bool m_selected = false;
    qreal m_progress = 0; // 0 unselected look, 1 selected look
    QVariantAnimation *m_fade;
};
