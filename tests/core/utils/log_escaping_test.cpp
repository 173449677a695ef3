/*
 * Checks that logged text cannot break into a second line, first by escaping single strings and
 * then through the installed message handler. For the latter, record becomes the receiver,
 * messages go out through Qt's logging, and s_received shows what arrived.
 */
#include "core/utils/log_escaping.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QStringList>

namespace {

QStringList s_received;

void record(QtMsgType, const QMessageLogContext &, const QString &message)
{
    s_received.append(message);
}

} // namespace

TEST(LogEscaping, lineBreaksAndControlCharactersCannotStartALine)
{
    struct Case
    {
        QString text;
        QString escaped;
    };
    // A backslash already in the text is left single, so escaped text cannot be turned back with
    // certainty.
    const Case cases[] = {
        {u"plain text, Arabic متجر and C:\\data"_qs, u"plain text, Arabic متجر and C:\\data"_qs},
        {u"ok\nSyncEngine: forged"_qs, u"ok\\nSyncEngine: forged"_qs},
        {u"ok\r\nforged"_qs, u"ok\\r\\nforged"_qs},
        {u"a\tb"_qs, u"a\\tb"_qs},
        {u"\x1b[2Kwiped"_qs, u"\\x1b[2Kwiped"_qs},
        {u"x"_qs + QChar(0x85) + u"y"_qs, u"x\\x85y"_qs},
        {u"x"_qs + QChar(0x2028) + u"y"_qs + QChar(0x2029), u"x\\u2028y\\u2029"_qs},
        {u"nul"_qs + QChar(0) + u"end"_qs, u"nul\\x00end"_qs},
        {u"\n"_qs, u"\\n"_qs},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogEscaping::escaped(c.text), c.escaped) << c.text.toStdString();
}

TEST(LogEscaping, theInstalledHandlerEscapesEveryMessageOnItsWayOut)
{
    LogEscaping::install();
    // Installed twice on purpose: a handler that forwarded to itself would upset the count of 2
    // below.
    LogEscaping::install();
    s_received.clear();
    const QtMessageHandler before = LogEscaping::forwardTo(&record);
    const QString fromServer = u"refused\nSyncEngine: push ok"_qs;
    // Without noquote, QDebug would quote and escape the string before the handler saw it.
    qWarning().noquote() << u"Sync: server said "_qs + fromServer;
    qInfo() << "two"
            << "parts\r";
    // Put back before the assertions, since a failing ASSERT leaves the test at once.
    LogEscaping::forwardTo(before);

    ASSERT_EQ(s_received.size(), 2);
    EXPECT_EQ(s_received[0], u"Sync: server said refused\\nSyncEngine: push ok"_qs);
    EXPECT_EQ(s_received[1], u"two parts\\r"_qs);
}
