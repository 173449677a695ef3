/*
 * Sits in Qt's message handler chain. install() puts handle() in front and keeps the displaced
 * handler in s_next; handle() then escapes each message and passes it there, or formats it and
 * prints to stderr when s_next is null.
 */
#include "core/utils/log_escaping.h"

#include <QMessageLogContext>

#include <atomic>
#include <cstdio>

namespace {

// Atomic because Qt may call the handler from one thread while another swaps the target.
std::atomic<QtMessageHandler> s_next{nullptr};

bool needsEscape(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString text = LogEscaping::escaped(message);
    if (const QtMessageHandler next = s_next.load()) {
        next(type, context, text);
        return;
    }
    const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace

QString LogEscaping::escaped(const QString &text)
{
    // Text with nothing to escape is returned as it came, so the usual message costs one scan.
    qsizetype first = 0;
    while (first < text.size() && !needsEscape(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;
    QString out = text.left(first);
    out.reserve(text.size() + 8);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (!needsEscape(c))
            out += QChar(c);
        else if (c == u'\n')
            out += u"\\n";
        else if (c == u'\r')
            out += u"\\r";
        else if (c == u'\t')
            out += u"\\t";
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(int(c), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(int(c), 4, 16, QLatin1Char('0'));
    }
    return out;
}

void LogEscaping::install()
{
    const QtMessageHandler previous = qInstallMessageHandler(&handle);
    // A repeated install gets handle() itself back; storing that would make it call itself without
    // end.
    if (previous != &handle)
        s_next.store(previous);
}

QtMessageHandler LogEscaping::forwardTo(QtMessageHandler next)
{
    return s_next.exchange(next);
}
