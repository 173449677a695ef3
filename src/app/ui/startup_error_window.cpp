#include "app/ui/startup_error_window.h"

#include "core/theme/app_theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StartupErrorWindow::StartupErrorWindow(const Message &message, const QString &detail, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("startupError"));
    setWindowTitle(QStringLiteral("veltano"));
    // On a wide window the text keeps a readable line length, on the leading side.
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(AppSpacing::s28, AppSpacing::s28, AppSpacing::s28, AppSpacing::s28);
    auto *column = new QWidget(this);
    column->setMaximumWidth(maxTextWidth);
    outer->addWidget(column, 1);
    outer->addStretch(0);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::s14);

    auto addText = [&](const QString &name, const QString &text, Qt::LayoutDirection direction, qreal size,
                       int weight) {
        auto *label = new QLabel(text, column);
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
    auto *close = new QPushButton(QStringLiteral("إغلاق · Close"), column);
    close->setObjectName(QStringLiteral("startupErrorClose"));
    connect(close, &QPushButton::clicked, this, [] { QCoreApplication::exit(1); });
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 320);
}

StartupErrorWindow::Message StartupErrorWindow::databaseMessage(DatabaseFileProblem problem)
{
    switch (problem) {
    case DatabaseFileProblem::notADatabase:
        return {QStringLiteral("ملف قاعدة البيانات ليس ملفًا يستطيع البرنامج قراءته: ربما تلف، أو حلّ محله ملف من "
                               "نوع آخر. تُرك الملف كما هو. انقله خارج مجلد البيانات واحتفظ به للدعم الفني، أو ضع "
                               "مكانه نسخة احتياطية، ثم أعد تشغيل البرنامج."),
                QStringLiteral("The database file is not one this program can read: it may be damaged, or another "
                               "kind of file took its name. It has been left as it is. Move it out of the data folder "
                               "(keep it for support) or put a backup copy in its place, then start the program "
                               "again.")};
    case DatabaseFileProblem::newerVersion:
        return {QStringLiteral("ملف قاعدة البيانات محفوظ بإصدار من البرنامج أحدث من هذا الإصدار. تُرك الملف كما هو. "
                               "ثبّت الإصدار الأحدث من البرنامج لفتحه."),
                QStringLiteral("The database file was saved by a newer version of the program than this one. It has "
                               "been left as it is. Install the newer version of the program to open it.")};
    case DatabaseFileProblem::readOnly:
        return {
            QStringLiteral("يمكن قراءة ملف قاعدة البيانات لكن لا يمكن الكتابة فيه، فلن يُحفظ أي شيء. تُرك الملف "
                           "كما هو. ربما عُلِّم للقراءة فقط أو يقع على قرص للقراءة فقط: اسمح بالكتابة في الملف وفي "
                           "مجلده، ثم أعد تشغيل البرنامج."),
            QStringLiteral("The database file can be read but not written, so nothing could be saved. It has been "
                           "left as it is. It may be marked read-only or lie on a read-only drive: allow writing to "
                           "the file and its folder, then start the program again.")};
    case DatabaseFileProblem::none:
    case DatabaseFileProblem::cannotOpen:
        break;
    }
    return {QStringLiteral("تعذّر فتح ملف قاعدة البيانات. تأكد من أن مجلد البيانات قابل للكتابة وأن القرص غير ممتلئ، "
                           "ثم أعد تشغيل البرنامج."),
            QStringLiteral("The database file could not be opened. Check that the data folder can be written and that "
                           "the disk is not full, then start the program again.")};
}
