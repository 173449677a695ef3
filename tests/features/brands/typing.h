#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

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
