#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class VButton;

// The buttons at the foot of the order detail: "Print Receipt" always; "Change Status" beside it
// while the status has somewhere to go; "Refund Order" under them for a confirmed or delivered
// order. Every button is always enabled; what a press does is the screen's.
class OrderDetailActionBar : public QWidget
{
    Q_OBJECT

public:
    struct Actions
    {
        std::function<void()> print;
        std::function<void()> changeStatus;
        std::function<void()> refund;
    };

    OrderDetailActionBar(const QString &status, Actions actions, QWidget *parent = nullptr);

    VButton *printButton() const { return m_print; }
    // Null when the status has no successor.
    VButton *changeStatusButton() const { return m_changeStatus; }
    // Null unless the order may be refunded.
    VButton *refundButton() const { return m_refund; }

private:
    VButton *m_print = nullptr;
    VButton *m_changeStatus = nullptr;
    VButton *m_refund = nullptr;
};
