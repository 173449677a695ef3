#pragma once

#include <QWidget>

// What the list shows in place of cards when none passes: a large check in green, "Everything
// matches!" and the line that device and server do not differ.
class InSyncBanner : public QWidget
{
    Q_OBJECT

public:
    explicit InSyncBanner(QWidget *parent = nullptr);
};
