#pragma once

#include <Qt>

class VText;

// A failure message may be the server's English words in the Arabic interface. It is laid out
// in its own direction, so its closing full stop stays at its end, and kept at the start side
// of the interface, next to the icon before it.
void layOutInOwnDirection(VText &text, Qt::LayoutDirection interfaceDirection);
