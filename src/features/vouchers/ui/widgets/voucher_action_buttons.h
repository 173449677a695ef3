#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class VButton;

// The actions a voucher allows, under it on its detail screen: Approve and Delete for a draft,
// Reverse for an approved voucher, nothing for a reversed voucher, a reversal or any other
// status. It only shows what its owner tells it; while the owner is busy every button is
// disabled and a running action's icon turns into a spinner.
class VoucherActionButtons : public QWidget
{
    Q_OBJECT

public:
    struct Values
    {
        QString status;
        bool busy = false;
        bool reversed = false;
        bool reversalEntry = false;
        std::function<void()> onApprove;
        std::function<void()> onReverse;
        std::function<void()> onDelete;
    };

    explicit VoucherActionButtons(QWidget *parent = nullptr);

    void setValues(Values values);

    // Null while the button is not shown.
    VButton *approveButton() const { return m_approve; }
    VButton *deleteButton() const { return m_delete; }
    VButton *reverseButton() const { return m_reverse; }

private:
    void rebuild();

    Values m_values;
    VButton *m_approve = nullptr;
    VButton *m_delete = nullptr;
    VButton *m_reverse = nullptr;
};
