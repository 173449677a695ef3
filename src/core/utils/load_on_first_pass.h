#pragma once

#include <QMetaObject>

// Starts holder->load() on the first pass of the event loop after construction, unless a caller
// has started it by then, so that nothing waits on a store while the first frame is built.
// `loadStarted` is the holder's own flag, set by load(); the call is dropped with the holder.
template <class Holder>
void loadOnFirstPass(Holder *holder, const bool &loadStarted)
{
    QMetaObject::invokeMethod(
        holder,
        [holder, &loadStarted] {
            if (!loadStarted)
                holder->load();
        },
        Qt::QueuedConnection);
}
