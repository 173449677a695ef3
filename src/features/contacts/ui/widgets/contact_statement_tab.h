#pragma once

#include <QString>
#include <QWidget>

class AppScope;

// The statement of one contact on its detail screen: the filter bar and chips over the rows,
// each row a statement entry card with its running balance.
class ContactStatementTab : public QWidget
{
    Q_OBJECT

public:
    ContactStatementTab(AppScope &scope, QString contactId, QWidget *parent = nullptr);

private:
    struct Impl;
    Impl *m_impl;
};
