#pragma once

#include <QString>

#include <stdexcept>

// A return refused by the rules (no lines, unknown id, wrong status). what() is the English
// message; textForm() is what a screen shows: "ReturnValidationException: " + the message.
class ReturnValidationException : public std::runtime_error
{
public:
    explicit ReturnValidationException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("ReturnValidationException: ") + message(); }
};

// The order or purchase invoice a return is made from has been returned in full already.
class InvoiceFullyReturnedException : public std::runtime_error
{
public:
    explicit InvoiceFullyReturnedException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
    QString textForm() const { return QStringLiteral("InvoiceFullyReturnedException: ") + message(); }
};
