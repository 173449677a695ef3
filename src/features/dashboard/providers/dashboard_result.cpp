/*
 * Decides whether a change is computed at once or left for later. A watched result reads
 * immediately; an unwatched one notes the change in m_pending, which the next watch() takes and
 * clears. A pending drop outranks a pending keep, so a later invalidation never brings back a
 * value for an old selection.
 */
#include "features/dashboard/providers/dashboard_result.h"

void DashboardResultBase::Watch::release()
{
    DashboardResultBase *result = m_result.data();
    m_result = nullptr;
    if (result)
        --result->m_watchers;
}

DashboardResultBase::Watch DashboardResultBase::watch()
{
    ++m_watchers;
    const Pending pending = std::exchange(m_pending, Pending::none);
    if (!everRead())
        read(Read::fresh);
    else if (pending == Pending::keepValue)
        read(Read::keepValue);
    else if (pending == Pending::dropValue)
        read(Read::dropValue);
    return Watch(this);
}

void DashboardResultBase::invalidate()
{
    if (!everRead())
        return;
    if (watched())
        read(Read::keepValue);
    else if (m_pending == Pending::none)
        m_pending = Pending::keepValue;
}

void DashboardResultBase::reselect()
{
    if (!everRead())
        return;
    if (watched())
        read(Read::dropValue);
    else
        m_pending = Pending::dropValue;
}
