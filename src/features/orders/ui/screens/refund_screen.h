#pragma once

#include "features/orders/data/order_with_items.h"
#include "features/orders/data/refund_item.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class AppScope;
class QComboBox;
class RefundLineCard;
class RefundSummaryCard;
class VButton;
class VRecordPage;
class VTextController;
class VTextField;

// "Refund Order": the user ticks lines of one sale, chooses how many units of each to give back
// (never more than is left of it), a reason and an optional note, sees what the refund comes to,
// confirms, and the refund is written. A cancelled or fully refunded sale shows why it cannot be
// refunded. The screen closes with the refund order's id once the refund is written.
class RefundScreen : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, missing, cancelled, refunded, form };

    RefundScreen(AppScope &scope, QString orderId, QWidget *parent = nullptr);
    ~RefundScreen() override;

    View view() const;
    // The refunded quantities have been read (the form counts them from then on).
    bool refundedLoaded() const { return m_refundedLoaded; }
    // The refund the ticked lines make up now.
    std::vector<RefundItem> selectedItems() const;

    QList<RefundLineCard *> lineCards() const { return m_lines; }
    QComboBox *reasonBox() const { return m_reason; }
    VTextField *noteField() const { return m_noteField; }
    RefundSummaryCard *summary() const { return m_summary; }
    VButton *submitButton() const { return m_submit; }

private:
    QCoro::Task<void> load();
    void showOrder();
    QCoro::Task<void> loadRefunded();
    QWidget *buildForm();
    void refresh();
    void toggle(int line, bool on);
    void choose(int line, int quantity);
    QCoro::Task<void> submit();

    AppScope &m_scope;
    QString m_orderId;
    // What the page of a read order is: a form, or why there is none.
    View m_shownView = View::form;
    std::optional<OrderWithItems> m_order;
    QHash<QString, bool> m_ticked;
    QHash<QString, int> m_chosen;
    QHash<QString, double> m_refundedByProduct;
    bool m_refundedLoading = false;
    bool m_refundedLoaded = false;

    VRecordPage *m_page;
    QList<RefundLineCard *> m_lines;
    QComboBox *m_reason = nullptr;
    VTextController *m_note;
    VTextField *m_noteField = nullptr;
    RefundSummaryCard *m_summary = nullptr;
    VButton *m_submit = nullptr;
};
