#pragma once

#include <QAbstractButton>

// The app-bar button that opens the orders filter: a tune icon and the word Filter, tinted with
// the primary colour and carrying a round badge with the number of active filter groups while
// any is set.
class OrdersFilterAction : public QAbstractButton
{
    Q_OBJECT

public:
    explicit OrdersFilterAction(QWidget *parent = nullptr);

    int activeCount() const { return m_count; }
    void setActiveCount(int count);
    QString label() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    int m_count = 0;
};
