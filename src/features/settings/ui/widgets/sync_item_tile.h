#pragma once

#include "core/sync/debug/sync_log_entry.h"
#include "shared/widgets/v_card.h"

#include <functional>

class VButton;

// One entry of the sync log as a card, every text in one language: its entity's pictogram, the
// title and the time, its status, a failure in the user's words with the retries so far, and,
// where offered, the button that sends a failed change again.
class SyncItemTile : public VCard
{
    Q_OBJECT

public:
    // The queue gives up a change after this many failures.
    static constexpr int retryLimit = 10;

    // onRetry is offered only for a failed entry that names its record; none offers nothing.
    SyncItemTile(const SyncLogEntry &entry, bool arabic, const DateTime &now, std::function<void()> onRetry,
                 QWidget *parent = nullptr);

    const SyncLogEntry &entry() const { return m_entry; }
    // Null when the card offers no retry.
    VButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SyncLogEntry m_entry;
    VButton *m_retry = nullptr;
};
