/*
 * Shows one wrapped plain-text label, empty until showDatabaseState fills it.
 */
#include "app/ui/startup_window.h"

#include <QLabel>
#include <QVBoxLayout>

StartupWindow::StartupWindow(QWidget *parent) : QWidget(parent), m_label(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Veltano"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setObjectName(QStringLiteral("databaseState"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    resize(640, 400);
}

void StartupWindow::showDatabaseState(const QString &path, const QString &state)
{
    // Both places are filled in one pass, so a "%2" inside the path stays as it is.
    m_label->setText(QStringLiteral("Database: %1\n%2").arg(path, state));
}
