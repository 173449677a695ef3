#include "features/vouchers/data/voucher_workflow.h"

#include "features/vouchers/data/voucher_exceptions.h"

QCoro::Task<void> VoucherWorkflow::approve(QString)
{
    throw VoucherValidationException(u"Voucher approval is not available yet"_qs);
    co_return;
}

QCoro::Task<QString> VoucherWorkflow::reverse(QString)
{
    throw VoucherValidationException(u"Voucher reversal is not available yet"_qs);
    co_return QString();
}

QCoro::Task<void> VoucherWorkflow::remove(QString)
{
    throw VoucherValidationException(u"Voucher deletion is not available yet"_qs);
    co_return;
}
