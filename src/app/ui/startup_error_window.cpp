#include "app/ui/startup_error_window.h"

#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartupErrorWindow::StartupErrorWindow(const Message &message, const QString &detail, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startupError"));
    setWindowTitle(QStringLiteral("veltano"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpacing::s28, AppSpacing::s28, AppSpacing::s28, AppSpacing::s28);
    layout->setSpacing(AppSpacing::s14);

    auto addText = [&](const QString &name, const QString &text, Qt::LayoutDirection direction, qreal size,
                       int weight) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        // The detail comes from the system (a path, an error text): never markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setLayoutDirection(direction);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setFont(AppTextStyle::sans(size, weight).font());
        layout->addWidget(label);
        return label;
    };
    addText(QStringLiteral("startupErrorArabic"), message.arabic, Qt::RightToLeft, 15, 600);
    addText(QStringLiteral("startupErrorEnglish"), message.english, Qt::LeftToRight, 15, 600);
    if (!detail.isEmpty()) {
        QLabel *detailLabel = addText(QStringLiteral("startupErrorDetail"), detail, Qt::LeftToRight, 12, 400);
        QPalette pal = detailLabel->palette();
        pal.setColor(QPalette::WindowText, AppColors::muted);
        detailLabel->setPalette(pal);
    }
    layout->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("إغلاق · Close"), this);
    close->setObjectName(QStringLiteral("startupErrorClose"));
    connect(close, &QPushButton::clicked, this, [] { QCoreApplication::exit(1); });
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 320);
}
