#pragma once

#include "features/orders/data/order_sync_action_result.h"
#include "orders_table.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

template <class T> class QPromise;

class AppScope;
class QAbstractButton;
class QProgressBar;
class VSheet;
class VText;

// The bottom sheet of an order the server does not hold: why it is not there (never sent,
// refused with the server's reason, or replaced by a copy) and the two repairs, retry and
// recreate. Every text is Arabic, whatever the interface language. A repair closes the sheet
// and says how it went; a replaced order offers neither repair, its copy being the one to send.
class OrderSyncActionsSheet : public QWidget
{
    Q_OBJECT

public:
    // Texts that the tests and the card's host name.
    static QString retryTitle();
    static QString recreateTitle();
    // The message a repair ends with.
    static QString resultText(const OrderSyncActionResult &result, bool recreate);
    static QColor resultColor(OrderSyncActionOutcome outcome);

    OrderSyncActionsSheet(AppScope &scope, Order order, QWidget *parent = nullptr);
    ~OrderSyncActionsSheet() override;

    // Opens the sheet over the window of `context`; it starts reading the order's mark.
    static OrderSyncActionsSheet *open(QWidget *context, AppScope &scope, Order order);
    // Opens it and completes once it has closed.
    static QCoro::Task<void> show(QWidget *context, AppScope &scope, Order order);
    using QWidget::show;

    bool isBusy() const { return m_busy; }
    bool isRejected() const { return m_rejected; }
    const std::optional<QString> &rejectionReason() const { return m_reason; }
    const std::optional<QString> &replacedBy() const { return m_replacedBy; }
    // Whether the order's mark has been read (or failed to be).
    bool isLoaded() const { return m_loaded; }

    QString headingText() const;
    QString bannerTitle() const;
    QString bannerBody() const;
    QColor bannerForeground() const;
    QString recreateSubtitle() const;
    QAbstractButton *retryTile() const;
    QAbstractButton *recreateTile() const;
    QProgressBar *busyBar() const { return m_busyBar; }

    QSize sizeHint() const override;

signals:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class ActionTile;
    class InfoBanner;
    class Heading;

    QCoro::Task<void> loadRejectionState();
    QCoro::Task<void> runRetry();
    QCoro::Task<void> runRecreate();
    // Closes the sheet and tells the outcome over the window, unless the sheet was dismissed.
    void finishRepair(const OrderSyncActionResult &result, bool recreate);
    void setBusy(bool busy);
    void refresh();
    bool isGone() const { return m_dismissed; }

    AppScope &m_scope;
    Order m_order;
    bool m_busy = false;
    bool m_rejected = false;
    std::optional<QString> m_reason;
    std::optional<QString> m_replacedBy;
    bool m_loaded = false;
    bool m_dismissed = false;
    QPointer<QWidget> m_window;
    Heading *m_heading;
    InfoBanner *m_banner;
    ActionTile *m_retry;
    ActionTile *m_recreate;
    QProgressBar *m_busyBar;
    // Outlives the sheet, so whoever waits for it to close hears it even when the window goes first.
    std::shared_ptr<QPromise<void>> m_closed;
};
