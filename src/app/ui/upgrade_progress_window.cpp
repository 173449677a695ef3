/*
 * Shows how far a database upgrade has come, without taking part in the upgrade. AppStartup makes
 * the window on the first progress report and hands each report to setProgress, which moves the
 * bar and rewrites both step lines. Before that the bar is empty and the lines are blank.
 */
#include "app/ui/upgrade_progress_window.h"

#include "app/ui/startup_text_column.h"
#include "core/theme/app_theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

UpgradeProgressWindow::UpgradeProgressWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("upgradeProgress"));
    setWindowTitle(QStringLiteral("veltano"));
    StartupTextColumn text(this);
    QVBoxLayout *layout = text.layout();
    text.addText(QStringLiteral("upgradeProgressArabic"),
                 QStringLiteral("جارٍ تحديث ملف البيانات ليعمل مع هذا الإصدار من البرنامج. قد يستغرق ذلك بضع دقائق، فلا "
                                "تغلق البرنامج ولا توقف تشغيل الجهاز."),
                 Qt::RightToLeft, 15, 600);
    text.addText(QStringLiteral("upgradeProgressEnglish"),
                 QStringLiteral("Upgrading the data file for this version of the program. This can take a few minutes: "
                                "please do not close the program or turn off the computer."),
                 Qt::LeftToRight, 15, 600);
    m_bar = new QProgressBar(text.column());
    m_bar->setObjectName(QStringLiteral("upgradeProgressBar"));
    m_bar->setTextVisible(false);
    // A range of 0 to 0 would turn the bar into a busy indicator, so it starts at 0 of 1.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    m_arabicStep = text.addMutedText(QStringLiteral("upgradeStepArabic"), {}, Qt::RightToLeft, 12, 400);
    m_englishStep = text.addMutedText(QStringLiteral("upgradeStepEnglish"), {}, Qt::LeftToRight, 12, 400);
    layout->addStretch(1);
    resize(560, 280);
}

void UpgradeProgressWindow::setProgress(int done, int total)
{
    // A total below 1 counts as 1, which also keeps the bounds of the clamp in order.
    total = std::max(total, 1);
    done = std::clamp(done, 0, total);
    // With a total of 5, done 0 shows step 1, done 3 shows step 4, and done 5 stays at step 5 with
    // the bar full.
    const int running = std::min(done + 1, total);
    m_bar->setRange(0, total);
    m_bar->setValue(done);
    m_arabicStep->setText(arabicStep(running, total));
    m_englishStep->setText(englishStep(running, total));
}

QString UpgradeProgressWindow::arabicStep(int step, int total)
{
    // The fixed region settles which digits are used, whatever the system's locale.
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    return QStringLiteral("الخطوة %1 من %2").arg(arabic.toString(step), arabic.toString(total));
}

QString UpgradeProgressWindow::englishStep(int step, int total)
{
    return QStringLiteral("Step %1 of %2").arg(step).arg(total);
}

void UpgradeProgressWindow::closeEvent(QCloseEvent *event)
{
    // AppStartup takes the window down with hide(), which sends no close event and so is not
    // blocked here.
    event->ignore();
}
