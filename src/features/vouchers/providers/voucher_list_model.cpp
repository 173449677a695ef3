/*
 * Feeds the voucher list with a paged query built from the current filters. The constructor ties
 * the filters' change signal to requery, and query() turns their values into a select that
 * voucherPage runs for one page. data() answers from the rows already held and gives an empty
 * value for the others.
 */
#include "features/vouchers/providers/voucher_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/providers/voucher_list_filters.h"

namespace {

std::vector<Voucher> voucherPage(SqlConnection &c, const PagedSelect &select, int page)
{
    return c.select<VouchersTable>(select.where, select.args, select.pageClause(page, VoucherListModel::pageSize));
}

} // namespace

VoucherListModel::VoucherListModel(AppScope &scope, QObject *parent)
    : PagedListModel(scope.appDatabase(), parent), m_scope(scope)
{
    // Another filter keeps the cards shown until the vouchers it selects arrive.
    connect(&scope.service<VoucherListFilters>(), &VoucherListFilters::changed, this, &VoucherListModel::requery);
    requery();
}

VoucherListModel::~VoucherListModel() = default;

VoucherListModel::Query VoucherListModel::query() const
{
    const VoucherListFilters &filters = m_scope.service<VoucherListFilters>();
    const std::optional<QString> search =
        filters.search().isEmpty() ? std::nullopt : std::optional<QString>(filters.search());
    PagedSelect select;
    select.table = VouchersTable::sqlName();
    // The condition and its bound values are made together: listCondition takes select.args by
    // reference, and voucherPage passes both on.
    select.where = VoucherRepository::listCondition(search, filters.status(), filters.type(), select.args);
    // Equal creation times keep one order between pages.
    select.orderBy = QStringLiteral("created_at DESC");
    select.key = QStringLiteral("id DESC");
    // The select is captured by value, so its pages keep one set of filters even if those change
    // meanwhile.
    return {{VouchersTable::sqlName()}, [select](SqlConnection &) { return select; }, voucherPage};
}

QVariant VoucherListModel::data(const QModelIndex &index, int role) const
{
    const Voucher *v = index.isValid() ? voucherAt(index.row()) : nullptr;
    if (!v)
        return {};
    if (role == Qt::DisplayRole)
        return v->voucherNumber;
    if (role == IdRole)
        return v->id;
    return {};
}
