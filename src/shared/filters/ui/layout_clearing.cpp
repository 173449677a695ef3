/*
 * Takes item 0 until none is left; takeAt hands over ownership, so each item is deleted here,
 * apart from its widget.
 */
#include "shared/filters/ui/layout_clearing.h"

#include <QLayout>
#include <QWidget>

void clearLayoutLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setObjectName(QString());
            old->deleteLater();
        }
        delete item;
    }
}
