#pragma once

#include <QString>
#include <QtGlobal>

// Log lines carry text from outside (server replies, names typed by users). A line break inside
// such text would start a line of its own that reads like one we wrote, so every message is
// escaped on its way out, in one place for all of them.
namespace LogEscaping {

// `text` with line breaks and other control characters written as escapes: "\n", "\r", "\t",
// "\x1b", "\u2028". Everything else, backslashes included, is left as it is.
QString escaped(const QString &text);

// Puts the escaping handler in front of the one in place, which then receives every message
// escaped. Installing it a second time changes nothing.
void install();

// The handler escaped messages go to from now on; returns the one they went to until now.
QtMessageHandler forwardTo(QtMessageHandler next);

} // namespace LogEscaping
