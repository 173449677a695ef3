#pragma once

class QLayout;

// Empties a layout that is rebuilt from new data. A widget may be rebuilt away from inside its
// own click, so the old widgets are hidden, unnamed (tests and lookups no longer find them) and
// deleted once the event loop gets back.
void clearLayoutLater(QLayout *layout);
