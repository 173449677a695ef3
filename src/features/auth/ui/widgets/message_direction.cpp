/*
 * Takes a text's reading direction from its content but its alignment from the interface, so
 * callers must repeat the call when either changes.
 */
#include "features/auth/ui/widgets/message_direction.h"

#include "shared/widgets/v_text.h"

void layOutInOwnDirection(VText &text, Qt::LayoutDirection interfaceDirection)
{
    text.setLayoutDirection(text.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    const Qt::Alignment start = interfaceDirection == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    text.setAlignment(Qt::AlignAbsolute | start | Qt::AlignVCenter);
}
