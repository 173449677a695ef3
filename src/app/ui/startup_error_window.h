#pragma once

#include <QWidget>

// Shown instead of the application when a start-up step fails: what failed and what to do, in
// Arabic and in English together (the interface language may not be known yet), and the
// technical detail for support.
class StartupErrorWindow : public QWidget
{
    Q_OBJECT

public:
    struct Message
    {
        QString arabic;
        QString english;
    };

    StartupErrorWindow(const Message &message, const QString &detail, QWidget *parent = nullptr);
};
