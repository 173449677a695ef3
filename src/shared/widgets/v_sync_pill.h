#pragma once

#include "shared/widgets/v_status_pill.h"

// The state of the outgoing changes as a status pill: how many still wait to be sent, and how
// many the queue has given up on after its last retry. Given-up changes never leave on their
// own, so while any remain the pill names their count in the danger tone, whatever else is
// pending; only with neither does it say the sync is complete.
class VSyncPill : public VStatusPill
{
    Q_OBJECT

public:
    explicit VSyncPill(QWidget *parent = nullptr);
    VSyncPill(int pendingCount, int givenUpCount, QWidget *parent = nullptr);

    int pendingCount() const { return m_pending; }
    int givenUpCount() const { return m_givenUp; }
    void setPendingCount(int count);
    void setGivenUpCount(int count);
    void setCounts(int pendingCount, int givenUpCount);

    static VStatusTone toneFor(int pendingCount, int givenUpCount);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The counts decide the tone and the label.
    using VStatusPill::setLabel;
    using VStatusPill::setTone;
    void refresh();
    QString labelFor(int pendingCount, int givenUpCount) const;

    int m_pending = 0;
    int m_givenUp = 0;
};
