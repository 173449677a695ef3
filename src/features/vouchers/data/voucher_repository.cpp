#include "features/vouchers/data/voucher_repository.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/sync/number_pool_service.h"
#include "core/utils/current_error.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_workflow.h"

#include <QDebug>
#include <QUuid>

namespace {

QString placeholderNumber(const QString &type)
{
    return type + u"-DRAFT-"_qs + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
}

} // namespace

QCoro::Task<QString> VoucherRepository::getNextVoucherNumber(QString type)
{
    try {
        auto issued = m_scope.numberPoolService().getNumberAndTag(u"voucher"_qs, type);
        co_return co_await issued;
    } catch (const NumberPoolEmptyException &) {
        co_return placeholderNumber(type);
    } catch (...) {
        qWarning().noquote() << u"VoucherRepo: number pool failed, using placeholder: "_qs + currentError();
    }
    co_return placeholderNumber(type);
}

QCoro::Task<QString> VoucherRepository::create(std::optional<QString>, std::vector<VoucherItemInput>, QString, DateTime,
                                               std::optional<QString>)
{
    throw VoucherValidationException(u"Voucher creation is not available yet"_qs);
    co_return QString();
}

QCoro::Task<QString> VoucherRepository::createApproved(std::optional<QString> contactId, QString description,
                                                       std::vector<VoucherItemInput> lines, DateTime voucherDate)
{
    auto preparing = prepareApproved(std::move(contactId), std::move(description), std::move(lines), voucherDate);
    const ApprovedVoucherDraft draft = co_await preparing;
    auto written = m_scope.syncQueueDao().transaction(
        [&draft](SqlConnection &c, SyncQueueDao::Writer &writer) { return createApproved(c, writer, draft); });
    co_return co_await written;
}

QCoro::Task<ApprovedVoucherDraft> VoucherRepository::prepareApproved(std::optional<QString>, QString,
                                                                     std::vector<VoucherItemInput>, DateTime)
{
    throw VoucherValidationException(u"Voucher creation is not available yet"_qs);
    co_return ApprovedVoucherDraft{};
}

QString VoucherRepository::createApproved(SqlConnection &, SyncQueueDao::Writer &, const ApprovedVoucherDraft &)
{
    throw VoucherValidationException(u"Voucher creation is not available yet"_qs);
}

QCoro::Task<void> VoucherRepository::approveVoucher(QString id)
{
    auto approving = m_scope.service<VoucherWorkflow>().approve(std::move(id));
    co_await approving;
}

QCoro::Task<QString> VoucherRepository::reverseVoucher(QString id)
{
    auto reversing = m_scope.service<VoucherWorkflow>().reverse(std::move(id));
    co_return co_await reversing;
}

QCoro::Task<void> VoucherRepository::deleteVoucher(QString id)
{
    auto deleting = m_scope.service<VoucherWorkflow>().remove(std::move(id));
    co_await deleting;
}

QCoro::Task<std::vector<VoucherItem>> VoucherRepository::getVoucherItems(QString voucherId)
{
    auto lines = m_scope.appDatabase().run([voucherId](SqlConnection &c) {
        return c.select<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {voucherId}, QStringLiteral("rowid"));
    });
    co_return co_await lines;
}

QCoro::Task<std::optional<Voucher>> VoucherRepository::getById(QString id)
{
    auto row = m_scope.appDatabase().run(
        [id](SqlConnection &c) { return c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {id}); });
    co_return co_await row;
}

QCoro::Task<std::optional<VoucherWithItems>> VoucherRepository::getVoucherWithItems(QString id)
{
    auto read = m_scope.appDatabase().run([id](SqlConnection &c) -> std::optional<VoucherWithItems> {
        std::optional<Voucher> voucher = c.selectSingle<VouchersTable>(QStringLiteral("id = ?"), {id});
        if (!voucher)
            return std::nullopt;
        std::vector<VoucherItem> items =
            c.select<VoucherItemsTable>(QStringLiteral("voucher_id = ?"), {id}, QStringLiteral("rowid"));
        return VoucherWithItems{std::move(*voucher), std::move(items)};
    });
    co_return co_await read;
}

std::unique_ptr<QueryWatch> VoucherRepository::watchAll(std::optional<QString> search, std::optional<QString> status,
                                                        std::optional<QString> type, Rows onRows, Failure onError)
{
    QStringList conditions;
    SqlArgs args;
    if (search && !search->isEmpty()) {
        conditions << QStringLiteral("lower(voucher_number) LIKE ?");
        args.push_back(u'%' + search->toLower() + u'%');
    }
    if (type && !type->isEmpty()) {
        conditions << QStringLiteral("type = ?");
        args.push_back(*type);
    }
    if (status && !status->isEmpty()) {
        // A reversal made on this device cancels the voucher; the server calls it reversed.
        if (*status == u"reversed")
            conditions << QStringLiteral("(status = ? OR (status = 'cancelled' AND (reversed_by_voucher_id IS NOT "
                                         "NULL OR reversed_at IS NOT NULL)))");
        else
            conditions << QStringLiteral("status = ?");
        args.push_back(*status);
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    return m_scope.appDatabase().watch<std::vector<Voucher>>(
        {VouchersTable::sqlName()},
        [where, args](SqlConnection &c) {
            return c.select<VouchersTable>(where, args, QStringLiteral("created_at DESC"));
        },
        std::move(onRows), std::move(onError));
}
