#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// A helper program or fixture file of the test build, named relative to the folder of the test
// program that runs (tests/CMakeLists.txt puts them there).
inline QString besideTestProgram(const char *relative)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(relative));
}
