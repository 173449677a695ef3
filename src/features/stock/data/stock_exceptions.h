#pragma once

#include <QString>

#include <stdexcept>

// An adjustment refused because of the product's state: it is gone, or the stock would fall
// below zero. what() is the English message.
class StockStateException : public std::runtime_error
{
public:
    enum class Kind { productNotFound, belowZero };

    StockStateException(Kind kind, const QString &message) : std::runtime_error(message.toStdString()), m_kind(kind) {}
    Kind kind() const { return m_kind; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind m_kind;
};

// An adjustment of more than the guards let through at once: above 1000 units, or above 100
// times the current stock. Nothing is written.
class StockAdjustmentTooLargeException : public std::runtime_error
{
public:
    StockAdjustmentTooLargeException(QString productId, double attempted, double current);

    const QString &productId() const { return m_productId; }
    // The signed change that was asked for.
    double attempted() const { return m_attempted; }
    double current() const { return m_current; }
    QString message() const { return QString::fromStdString(what()); }
    // "StockAdjustmentTooLargeException: <message> (product=<id>, attempted=<change>,
    // current=<quantity>)".
    QString textForm() const;

private:
    QString m_productId;
    double m_attempted;
    double m_current;
};
