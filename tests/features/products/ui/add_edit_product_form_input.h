#pragma once

#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

// How the product form and the variant sheet are typed into and read back, as a user would.
namespace ProductFormInput {

// Replaces the field's text key by key; letters beyond ASCII (Arabic) come as text-only key
// events, as an Arabic keyboard sends them.
inline void type(VTextField *field, const QString &text)
{
    QLineEdit *input = field->lineEdit();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Backspace);
    for (QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(input, char(ch.unicode()));
            continue;
        }
        QTest::sendKeyEvent(QTest::Press, input, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, input, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The message under the field, empty when it has none.
inline QString error(const VTextField *field)
{
    return field && field->errorText() ? *field->errorText() : QString();
}

// The toasts over the window, oldest first.
inline QStringList toasts(const QWidget &window)
{
    QStringList messages;
    for (VToast *toast : window.findChildren<VToast *>())
        messages << toast->message();
    return messages;
}

} // namespace ProductFormInput
