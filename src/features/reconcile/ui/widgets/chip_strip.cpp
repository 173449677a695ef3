/*
 * Keeps chips in one horizontal row inside a scroll area, packed to the start edge by a trailing
 * stretch.
 */
#include "features/reconcile/ui/widgets/chip_strip.h"

#include <QHBoxLayout>

ChipStrip::ChipStrip(QWidget *parent) : QScrollArea(parent), m_row(new QWidget), m_layout(new QHBoxLayout(m_row))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(8);
    m_layout->addStretch(1);
    setWidget(m_row);
}

void ChipStrip::addChip(QWidget *chip)
{
    // The stretch has to stay the last item, so a chip goes in just before it. The first 34 high
    // chip raises the strip's height hint from 4, the bare margins, to 38.
    m_layout->insertWidget(m_layout->count() - 1, chip);
    updateGeometry();
}

QSize ChipStrip::sizeHint() const
{
    return {200, m_row->sizeHint().height()};
}
