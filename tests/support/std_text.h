#pragma once

#include <QString>

#include <string>

// A text as gtest prints it in a failure message.
inline std::string s(const QString &text)
{
    return text.toStdString();
}
