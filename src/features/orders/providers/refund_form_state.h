#pragma once

#include "features/orders/data/refund_reason.h"

#include <QObject>

#include <optional>

class AppScope;

// What the refund screen keeps for the whole run (a scope service): the reason last chosen, so
// the next refund opens with it, and whether a refund is being written, so one press writes one
// refund even if the screen is opened again meanwhile.
class RefundFormState : public QObject
{
    Q_OBJECT

public:
    explicit RefundFormState(AppScope &) {}

    const std::optional<RefundReason> &reason() const { return m_reason; }
    void setReason(RefundReason reason);

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

signals:
    void changed();

private:
    std::optional<RefundReason> m_reason;
    bool m_busy = false;
};
