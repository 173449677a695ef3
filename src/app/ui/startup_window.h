#pragma once

#include <QWidget>

class QLabel;

// The window the application opens until its screens exist: it says where the database is
// and whether it opened.
class StartupWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StartupWindow(QWidget *parent = nullptr);
    void showDatabaseState(const QString &path, const QString &state);

private:
    QLabel *m_label;
};
