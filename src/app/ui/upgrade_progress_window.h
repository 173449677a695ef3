#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// Shown by start-up while the database file is upgraded to this version's schema, before any
// other window: on a large file that takes minutes, and a program showing nothing looks hung and
// gets stopped, which undoes the step that was running. Arabic and English together, as the
// interface language may not be known yet.
class UpgradeProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit UpgradeProgressWindow(QWidget *parent = nullptr);

    // done of total steps finished; the step shown is the one running (the last once all are).
    void setProgress(int done, int total);

    static QString arabicStep(int step, int total);
    static QString englishStep(int step, int total);

protected:
    // Closing cannot stop the upgrade: it runs until its step commits.
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_arabicStep = nullptr;
    QLabel *m_englishStep = nullptr;
    QProgressBar *m_bar = nullptr;
};
