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
    pendingCount = std::max(0, pendingCount);
    givenUpCount = std::max(0, givenUpCount);
    if (pendingCount == m_pending && givenUpCount == m_givenUp)
        return;
    m_pending = pendingCount;
    m_givenUp = givenUpCount;
    refresh();
}

VStatusTone VSyncPill::toneFor(int pendingCount, int givenUpCount)
{
    if (givenUpCount > 0)
        return VStatusTone::danger;
    return pendingCount > 0 ? VStatusTone::warn : VStatusTone::ok;
}

QString VSyncPill::labelFor(int pendingCount, int givenUpCount) const
{
    const auto withCount = [](const QString &text, int count) {
        return text + QStringLiteral(": ") + QString::number(count);
    };
    if (givenUpCount > 0)
        return withCount(
            ResponsiveContext::localized(this, QStringLiteral("Sync Failed"), QStringLiteral("فشلت المزامنة")),
            givenUpCount);
    if (pendingCount > 0)
        return withCount(
            ResponsiveContext::localized(this, QStringLiteral("Pending Sync"), QStringLiteral("بانتظار المزامنة")),
            pendingCount);
    return ResponsiveContext::localized(this, QStringLiteral("Sync Complete"), QStringLiteral("تمت المزامنة"));
}

void VSyncPill::refresh()
{
    setTone(toneFor(m_pending, m_givenUp));
    setLabel(labelFor(m_pending, m_givenUp));
}

void VSyncPill::changeEvent(QEvent *event)
{
    // The label follows the interface language, which arrives as a change of direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        setLabel(labelFor(m_pending, m_givenUp));
    VStatusPill::changeEvent(event);
}
