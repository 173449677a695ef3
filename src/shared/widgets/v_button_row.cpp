/*
 * Holds the buttons in one box layout and turns it between a row and a column. place decides
 * afresh after each added button and each resize, comparing the buttons' size hints with the width
 * inside the margins.
 */
#include "shared/widgets/v_button_row.h"

#include "shared/widgets/v_button.h"

#include <QBoxLayout>

#include <algorithm>

VButtonRow::VButtonRow(Shares shares, int spacing, const QMargins &margins, QWidget *parent)
    : QWidget(parent), m_shares(shares), m_row(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    m_row->setContentsMargins(margins);
    m_row->setSpacing(spacing);
}

void VButtonRow::addButton(VButton *button)
{
    button->setParent(this);
    m_buttons.append(button);
    // A stretch of 1 on each button splits the row evenly; 0 leaves the widths to the size hints.
    m_row->addWidget(button, m_shares == Shares::equal ? 1 : 0);
    place();
}

bool VButtonRow::isSideBySide() const
{
    return m_row->direction() == QBoxLayout::LeftToRight;
}

bool VButtonRow::fitsSideBySide(const QList<VButton *> &buttons, int spacing, int width, Shares shares)
{
    // Fewer than two buttons have no neighbour to make room for, so they count as fitting at any
    // width.
    if (buttons.size() < 2)
        return true;
    int widest = 0;
    int total = 0;
    for (const VButton *button : buttons) {
        const int needed = button->sizeHint().width();
        widest = std::max(widest, needed);
        total += needed;
    }
    const int count = int(buttons.size());
    // With hints of 80 and 120 and a spacing of 8, equal shares need 2 * 120 + 8 = 248, and shares
    // by label 80 + 120 + 8 = 208.
    const int labels = shares == Shares::equal ? widest * count : total;
    return labels + spacing * (count - 1) <= width;
}

void VButtonRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void VButtonRow::place()
{
    const QMargins margins = m_row->contentsMargins();
    const bool fits = fitsSideBySide(m_buttons, m_row->spacing(), width() - margins.left() - margins.right(), m_shares);
    m_row->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
