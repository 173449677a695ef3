#pragma once

#include <QWidget>

class AppScope;

// "Quick Product Entry": many new products typed in one grid, each complete row created by Save All.
class QuickProductEntryScreen : public QWidget
{
    Q_OBJECT

public:
    explicit QuickProductEntryScreen(AppScope &scope, QWidget *parent = nullptr);
    ~QuickProductEntryScreen() override;

private:
    AppScope &m_scope;
};
