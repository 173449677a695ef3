#pragma once

#include <QCoroTask>
#include <QString>

class AppScope;

// Approval, reversal and deletion of vouchers, each local first and then told to the server at
// once or through the queue. Reached through VoucherRepository.
class VoucherWorkflow
{
public:
    explicit VoucherWorkflow(AppScope &scope) : m_scope(scope) {}

    QCoro::Task<void> approve(QString id);
    QCoro::Task<QString> reverse(QString id);
    QCoro::Task<void> remove(QString id);

private:
    AppScope &m_scope;
};
