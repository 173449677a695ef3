#pragma once

#include <QString>

#include <stdexcept>
#include <string>

// Debit and credit totals further apart than the tolerance.
class VoucherUnbalancedException : public std::runtime_error
{
public:
    VoucherUnbalancedException(double debit, double credit);
    double debit() const { return m_debit; }
    double credit() const { return m_credit; }

private:
    double m_debit;
    double m_credit;
};

// A refused voucher operation; the message is English in every interface language.
class VoucherValidationException : public std::runtime_error
{
public:
    explicit VoucherValidationException(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};
