#pragma once

#include <QWidget>

class AppScope;

// "Quick Edit Product": existing products loaded twenty at a time and edited in place, every modified row saved at
// once.
class QuickProductEditScreen : public QWidget
{
    Q_OBJECT

public:
    explicit QuickProductEditScreen(AppScope &scope, QWidget *parent = nullptr);
    ~QuickProductEditScreen() override;

private:
    AppScope &m_scope;
};
