/*
 * Composes the text each exception passes to its base, while the amounts or the message are also
 * kept in fields, so a handler can word its own notice without parsing that text.
 */
#include "features/vouchers/data/voucher_exceptions.h"

#include "core/utils/number_text.h"

VoucherUnbalancedException::VoucherUnbalancedException(double debit, double credit)
    : std::runtime_error((u"VoucherUnbalancedException: debit="_qs + NumberText::write(debit) + u", credit="_qs +
                          NumberText::write(credit))
                             .toStdString()),
      m_debit(debit), m_credit(credit)
{
}

VoucherValidationException::VoucherValidationException(const QString &message)
    : std::runtime_error((u"VoucherValidationException: "_qs + message).toStdString()), m_message(message)
{
}
