#pragma once

#include <QString>

#include <exception>

// The text of the exception being handled: for the logs of steps that swallow their failures.
// Call it only inside a catch block.
inline QString currentError()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
