#include "app/ui/upgrade_progress_window.h"

#include "app/ui/startup_error_window.h"
#include "core/theme/app_theme.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

UpgradeProgressWindow::UpgradeProgressWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("upgradeProgress"));
    setWindowTitle(QStringLiteral("veltano"));
    // Laid out like the start-up error window: the text keeps a readable line length on the
    // leading side.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(AppSpacing::s28, AppSpacing::s28, AppSpacing::s28, AppSpacing::s28);
    auto *column = new QWidget(this);
    column->setMaximumWidth(StartupErrorWindow::maxTextWidth);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s14);

    auto addText = [&](const QString &name, const QString &text, Qt::LayoutDirection direction, qreal size,
                       int weight) {
        auto *label = new QLabel(text, column);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setLayoutDirection(direction);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        label->setFont(AppTextStyle::sans(size, weight).font());
        layout->addWidget(label);
        return label;
    };
    addText(QStringLiteral("upgradeProgressArabic"),
            QStringLiteral("جارٍ تحديث ملف البيانات ليعمل مع هذا الإصدار من البرنامج. قد يستغرق ذلك بضع دقائق، فلا "
                           "تغلق البرنامج ولا توقف تشغيل الجهاز."),
            Qt::RightToLeft, 15, 600);
    addText(QStringLiteral("upgradeProgressEnglish"),
            QStringLiteral("Upgrading the data file for this version of the program. This can take a few minutes: "
                           "please do not close the program or turn off the computer."),
            Qt::LeftToRight, 15, 600);
    m_bar = new QProgressBar(column);
    m_bar->setObjectName(QStringLiteral("upgradeProgressBar"));
    m_bar->setTextVisible(false);
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    m_arabicStep = addText(QStringLiteral("upgradeStepArabic"), {}, Qt::RightToLeft, 12, 400);
    m_englishStep = addText(QStringLiteral("upgradeStepEnglish"), {}, Qt::LeftToRight, 12, 400);
    for (QLabel *step : {m_arabicStep, m_englishStep}) {
        QPalette pal = step->palette();
        pal.setColor(QPalette::WindowText, AppColors::muted);
        step->setPalette(pal);
    }
    layout->addStretch(1);
    resize(560, 280);
}

void UpgradeProgressWindow::setProgress(int done, int total)
{
    total = std::max(total, 1);
    done = std::clamp(done, 0, total);
    const int running = std::min(done + 1, total);
    m_bar->setRange(0, total);
    m_bar->setValue(done);
    m_arabicStep->setText(arabicStep(running, total));
    m_englishStep->setText(englishStep(running, total));
}

QString UpgradeProgressWindow::arabicStep(int step, int total)
{
    const QLocale arabic(QLocale::Arabic, QLocale::SaudiArabia);
    return QStringLiteral("الخطوة %1 من %2").arg(arabic.toString(step), arabic.toString(total));
}

QString UpgradeProgressWindow::englishStep(int step, int total)
{
    return QStringLiteral("Step %1 of %2").arg(step).arg(total);
}

void UpgradeProgressWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
