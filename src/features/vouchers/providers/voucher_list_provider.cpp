#include "features/vouchers/providers/voucher_list_provider.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/providers/voucher_list_filters.h"

VoucherListProvider::VoucherListProvider(AppScope &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    connect(&scope.service<VoucherListFilters>(), &VoucherListFilters::changed, this, &VoucherListProvider::rewatch);
    rewatch();
}

VoucherListProvider::~VoucherListProvider() = default;

void VoucherListProvider::rewatch()
{
    const VoucherListFilters &filters = m_scope.service<VoucherListFilters>();
    const std::optional<QString> search =
        filters.search().isEmpty() ? std::nullopt : std::optional<QString>(filters.search());
    // The old watch stops first, so a late answer of it can no longer land. The rows shown stay
    // until the new filters' rows arrive, so typing in the search does not blank the list.
    m_watch.reset();
    m_watch = m_scope.service<VoucherRepository>().watchAll(
        search, filters.status(), filters.type(),
        [this](const std::vector<Voucher> &rows) {
            m_state = State{false, std::nullopt, rows};
            emit changed();
        },
        [this](const QString &error) {
            m_state = State{false, error, {}};
            emit changed();
        });
}
