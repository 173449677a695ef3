#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;
class VText;

// The stepper of a refund line: "−", the value, "+". The value is held within 1 and the maximum;
// a step is offered only while there is room for it, and a button without room shows faded and
// does nothing. A press reports the new value; the owner shows it back.
class RefundQuantitySpinner : public QWidget
{
    Q_OBJECT

public:
    RefundQuantitySpinner(int value, int maximum, std::function<void(int)> changed, QWidget *parent = nullptr);

    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    void setValues(int value, int maximum);

    QAbstractButton *decrementButton() const { return m_minus; }
    QAbstractButton *incrementButton() const { return m_plus; }

private:
    void refresh();

    int m_value = 1;
    int m_maximum = 1;
    std::function<void(int)> m_changed;
    QAbstractButton *m_minus;
    QAbstractButton *m_plus;
    VText *m_text;
};
