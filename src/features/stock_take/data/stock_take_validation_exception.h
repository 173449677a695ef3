#pragma once

#include <QString>

#include <stdexcept>

// A stock take operation refused by its rules (unknown id, wrong status, lines not counted).
// what() is the English message; textForm() is what a screen shows.
class StockTakeValidationException : public std::runtime_error
{
public:
    explicit StockTakeValidationException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("StockTakeValidationException: ") + message(); }
};
