/*
 * Builds the window that takes the application's place when start-up fails, and holds the wording
 * for the folder lock and the database file. AppStartup takes an Arabic and English pair from one
 * of the static functions, or writes its own, and passes it with a technical detail to the
 * constructor, which stacks the texts in a StartupTextColumn above a close button. The static
 * functions read no state, so they can be called before any window exists.
 */
#include "app/ui/startup_error_window.h"

#include "app/ui/startup_text_column.h"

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
    // The helper is a local, but the widgets it makes hang from this window through their Qt
    // parents, so they stay when it goes.
    StartupTextColumn text(this);
    const auto addText = [&](const QString &name, const QString &value, Qt::LayoutDirection direction, qreal size,
                             int weight) {
        QLabel *label = text.addText(name, value, direction, size, weight);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    addText(QStringLiteral("startupErrorArabic"), message.arabic, Qt::RightToLeft, 15, 600);
    addText(QStringLiteral("startupErrorEnglish"), message.english, Qt::LeftToRight, 15, 600);
    // An empty detail adds no label at all, so no blank paragraph is left above the button.
    if (!detail.isEmpty())
        text.addMutedText(QStringLiteral("startupErrorDetail"), detail, Qt::LeftToRight, 12, 400)
            ->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QVBoxLayout *layout = text.layout();
    QWidget *column = text.column();
    // The stretch takes the spare height and keeps the button at the bottom, however short the
    // texts are.
    layout->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("إغلاق · Close"), column);
    close->setObjectName(QStringLiteral("startupErrorClose"));
    // Makes the event loop return 1 instead of the 0 of an ordinary quit. Closing the window by
    // its frame does not pass through here.
    connect(close, &QPushButton::clicked, this, [] { QCoreApplication::exit(1); });
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(560, 320);
}

// AppStartup asks for this text when the lock fails with LockFailedError; its other lock errors
// get the message about a folder that cannot be opened.
StartupErrorWindow::Message StartupErrorWindow::folderInUseMessage()
{
    return {QStringLiteral("البرنامج يعمل بالفعل على مجلد البيانات هذا. استخدم النافذة المفتوحة، أو أغلقها ثم أعد "
                           "تشغيل البرنامج."),
            QStringLiteral("The program is already running on this data folder. Use the window that is open, or "
                           "close it and start the program again.")};
}

StartupErrorWindow::Message StartupErrorWindow::databaseMessage(DatabaseFileProblem problem)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a new kind; until it has a case, it gets the general text at the end.
    switch (problem) {
    case DatabaseFileProblem::notADatabase:
        return {QStringLiteral("ملف قاعدة البيانات ليس ملفًا يستطيع البرنامج قراءته: ربما تلف، أو حلّ محله ملف من "
                               "نوع آخر. تُرك الملف كما هو. انقله خارج مجلد البيانات واحتفظ به للدعم الفني، أو ضع "
                               "مكانه نسخة احتياطية، ثم أعد تشغيل البرنامج."),
                QStringLiteral("The database file is not one this program can read: it may be damaged, or another "
                               "kind of file took its name. It has been left as it is. Move it out of the data folder "
                               "(keep it for support) or put a backup copy in its place, then start the program "
                               "again.")};
    // Nothing is wrong with the file itself here, so the advice is about the program and does not
    // ask for the file to be moved or replaced.
    case DatabaseFileProblem::newerVersion:
        return {QStringLiteral("ملف قاعدة البيانات محفوظ بإصدار من البرنامج أحدث من هذا الإصدار. تُرك الملف كما هو. "
                               "ثبّت الإصدار الأحدث من البرنامج لفتحه."),
                QStringLiteral("The database file was saved by a newer version of the program than this one. It has "
                               "been left as it is. Install the newer version of the program to open it.")};
    // The advice names the folder as well as the file, because the write-ahead log is created
    // beside the database.
    case DatabaseFileProblem::readOnly:
        return {
            QStringLiteral("يمكن قراءة ملف قاعدة البيانات لكن لا يمكن الكتابة فيه، فلن يُحفظ أي شيء. تُرك الملف "
                           "كما هو. ربما عُلِّم للقراءة فقط أو يقع على قرص للقراءة فقط: اسمح بالكتابة في الملف وفي "
                           "مجلده، ثم أعد تشغيل البرنامج."),
            QStringLiteral("The database file can be read but not written, so nothing could be saved. It has been "
                           "left as it is. It may be marked read-only or lie on a read-only drive: allow writing to "
                           "the file and its folder, then start the program again.")};
    // tryOpen also reports cannotOpen for exceptions that are not a DatabaseException, so this
    // text has to suit causes that were never identified.
    case DatabaseFileProblem::none:
    case DatabaseFileProblem::cannotOpen:
        break;
    }
    return {QStringLiteral("تعذّر فتح ملف قاعدة البيانات. تأكد من أن مجلد البيانات قابل للكتابة وأن القرص غير ممتلئ، "
                           "ثم أعد تشغيل البرنامج."),
            QStringLiteral("The database file could not be opened. Check that the data folder can be written and that "
                           "the disk is not full, then start the program again.")};
}
