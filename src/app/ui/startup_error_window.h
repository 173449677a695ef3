#pragma once

#include "core/db/database_error.h"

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

    // What is wrong with a database file that cannot be used and what to do about it: each kind
    // asks for a different remedy.
    static Message databaseMessage(DatabaseFileProblem problem);
    // Another program holds the data folder: two writers on one file can lose each other's work.
    static Message folderInUseMessage();

    StartupErrorWindow(const Message &message, const QString &detail, QWidget *parent = nullptr);
};
