#pragma once

#include <QWidget>

class AppScope;

// The cart half of the till: the lines of the sale with their editors, the totals and the way
// into checkout.
class CartPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CartPanel(AppScope &scope, QWidget *parent = nullptr);

private:
    AppScope &m_scope;
};

// The count pill on the narrow till's cart button: the whole item count, "99+" from 100 on.
class CartBadge : public QWidget
{
    Q_OBJECT

public:
    explicit CartBadge(QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    // "99+" from 100 on, else the digits.
    static QString text(int count);

private:
    int m_count = 0;
};
