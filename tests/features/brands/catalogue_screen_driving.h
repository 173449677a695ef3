#pragma once

#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

// Driving the catalogue's list screens and forms as a user does.
namespace CatalogueScreenDriving {

// Lets posted work, watches and closed widgets finish.
inline void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Types text as key presses, Arabic letters too (QTest's own typing knows only ASCII).
inline void typeKeys(QWidget *input, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(input, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Replaces what the field holds with text, as a user selecting all and typing would.
inline void retype(VTextField *field, const QString &text)
{
    QWidget *input = field->input();
    if (field->lineEdit())
        field->lineEdit()->selectAll();
    else
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Backspace);
    typeKeys(input, text);
}

inline void press(QWidget *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Answers the delete question over the window, after checking it is the destructive "Delete"
// question with this message.
inline void answerDelete(QWidget *window, bool confirm, const QString &message)
{
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() != nullptr; }));
    auto *dialog = window->findChild<VConfirmDialog *>();
    EXPECT_EQ(dialog->message(), message);
    EXPECT_EQ(dialog->title(), u"Delete"_qs);
    EXPECT_TRUE(dialog->isDestructive());
    press(confirm ? dialog->confirmButton() : dialog->cancelButton());
    ASSERT_TRUE(waitUntil([&] { return window->findChild<VConfirmDialog *>() == nullptr; }));
    settle();
}

// The newest toast over the window, once there is one.
inline QString lastToast(QWidget *window)
{
    waitUntil([&] { return window->findChild<VToast *>() != nullptr; });
    const auto toasts = window->findChildren<VToast *>();
    return toasts.isEmpty() ? QString() : toasts.back()->message();
}

} // namespace CatalogueScreenDriving
