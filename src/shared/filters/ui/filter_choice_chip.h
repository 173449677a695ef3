#pragma once

#include "shared/widgets/v_icons.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

// A chip of a filter sheet's sections: a pill with a leading status dot or a small
// icon and a one-line label. By default it takes the design system's chip look; with an accent
// it is drawn in that colour, tinted while unselected and filled once selected. Like every chip
// here it never toggles itself: the section sets the selection from the filter.
class FilterChoiceChip : public QAbstractButton
{
    Q_OBJECT

public:
    struct Look
    {
        std::optional<QColor> dot;       // a filled 8 by 8 dot before the label
        std::optional<VIconData> icon;   // a 14 pixel icon before the label
        std::optional<QColor> iconColor; // the icon's colour while unselected (white once selected)
        std::optional<QColor> accent;    // the chip's own colour instead of the design system's
        bool bold = false;
    };

    FilterChoiceChip(const QString &label, bool selected, Look look, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    const Look &look() const { return m_look; }

    struct Colors
    {
        QColor fill;
        QColor border;
        QColor foreground;
        QColor icon;
    };
    // What the chip draws in its present selection and theme.
    Colors colors() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    QString m_label;
    bool m_selected;
    Look m_look;
};
