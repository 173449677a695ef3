/*
 * Turns two counts and an unknown flag into the tone and label of a status pill. The setters store
 * the new state and then call refresh(), which derives tone and label from the same members so
 * that they agree. The unknown flag outranks the counts, and given-up changes outrank pending
 * ones.
 */
#include "shared/widgets/v_sync_pill.h"

#include "shared/extensions/context_helpers.h"

#include <QEvent>

VSyncPill::VSyncPill(QWidget *parent) : VSyncPill(0, 0, parent) {}

VSyncPill::VSyncPill(int pendingCount, int givenUpCount, QWidget *parent)
    : VStatusPill(QString(), VStatusTone::ok, parent), m_pending(std::max(0, pendingCount)),
      m_givenUp(std::max(0, givenUpCount))
{
    refresh();
}

void VSyncPill::setPendingCount(int count)
{
    setCounts(count, m_givenUp);
}

void VSyncPill::setGivenUpCount(int count)
{
    setCounts(m_pending, count);
}

void VSyncPill::setCounts(int pendingCount, int givenUpCount)
{
    // Negative counts become 0 before the comparison, so setCounts(-1, 0) on a pill already at 0
    // and 0 changes nothing.
    pendingCount = std::max(0, pendingCount);
    givenUpCount = std::max(0, givenUpCount);
    // setUnknown() leaves the counts as they were, so the flag has to be tested too: after
    // setCounts(3, 0) and setUnknown(), another setCounts(3, 0) must still clear the unknown
    // state.
    if (pendingCount == m_pending && givenUpCount == m_givenUp && !m_unknown)
        return;
    m_pending = pendingCount;
    m_givenUp = givenUpCount;
    m_unknown = false;
    refresh();
}

void VSyncPill::setUnknown()
{
    if (m_unknown)
        return;
    m_unknown = true;
    refresh();
}

VStatusTone VSyncPill::toneFor(int pendingCount, int givenUpCount)
{
    // Tested first, as in stateLabel(), so toneFor(5, 1) is danger and not warn.
    if (givenUpCount > 0)
        return VStatusTone::danger;
    return pendingCount > 0 ? VStatusTone::warn : VStatusTone::ok;
}

QString VSyncPill::stateLabel() const
{
    const auto withCount = [](const QString &text, int count) {
        return text + QStringLiteral(": ") + QString::number(count);
    };
    if (m_unknown)
        return ResponsiveContext::localized(this, QStringLiteral("Sync Status Unknown"),
                                            QStringLiteral("حالة المزامنة غير معروفة"));
    if (m_givenUp > 0)
        return withCount(
            ResponsiveContext::localized(this, QStringLiteral("Sync Failed"), QStringLiteral("فشلت المزامنة")),
            m_givenUp);
    if (m_pending > 0)
        return withCount(
            ResponsiveContext::localized(this, QStringLiteral("Pending Sync"), QStringLiteral("بانتظار المزامنة")),
            m_pending);
    return ResponsiveContext::localized(this, QStringLiteral("Sync Complete"), QStringLiteral("تمت المزامنة"));
}

void VSyncPill::refresh()
{
    setTone(m_unknown ? VStatusTone::danger : toneFor(m_pending, m_givenUp));
    setLabel(stateLabel());
}

void VSyncPill::changeEvent(QEvent *event)
{
    // The label follows the interface language, which arrives as a change of direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        setLabel(stateLabel());
    VStatusPill::changeEvent(event);
}
