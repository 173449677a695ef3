#pragma once

#include "shared/widgets/v_status_pill.h"

// The state of the outgoing changes as a status pill: how many still wait to be sent (or are
// being sent), and how many were given up on (out of retries, while the queue still holds them
// for the user to send again). While any remain the pill names their count in the danger tone,
// whatever else is pending. When the counts cannot be read at all (a
// database that cannot be used) nothing is known to be sent, and the pill says so in the danger
// tone. Only with none of these does it say the sync is complete.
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
    // The counts could not be read; the next setCounts clears it.
    void setUnknown();
    bool isUnknown() const { return m_unknown; }

    static VStatusTone toneFor(int pendingCount, int givenUpCount);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The counts decide the tone and the label.
    using VStatusPill::setLabel;
    using VStatusPill::setTone;
    void refresh();
    QString stateLabel() const;

    int m_pending = 0;
    int m_givenUp = 0;
    bool m_unknown = false;
};
