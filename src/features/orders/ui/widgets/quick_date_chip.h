#pragma once

#include "shared/widgets/v_icons.h"

#include <QAbstractButton>

// One pill of the order list's quick date row: an icon and a one-line label, filled with the
// primary colour while selected. The chip does not select itself; the row decides.
class QuickDateChip : public QAbstractButton
{
    Q_OBJECT

public:
    // Beyond this the label is cut with an ellipsis.
    static constexpr int maxLabelWidth = 180;
    static constexpr int chipHeight = 32;

    QuickDateChip(const QString &label, VIconData icon, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    // Kept apart from the button text, which would turn an "&" into a shortcut.
    QString m_label;
    VIconData m_icon;
    bool m_selected = false;
};
