#include "features/vouchers/providers/voucher_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/held_pages.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/providers/voucher_list_filters.h"

#include <QPointer>

namespace {
// Equal creation times keep one order between pages.
const QString order = QStringLiteral("created_at DESC, id DESC");

std::vector<Voucher> readPage(SqlConnection &c, const QString &where, const SqlArgs &args, int page)
{
    return c.select<VouchersTable>(where, args,
                                   order + QStringLiteral(" LIMIT %1 OFFSET %2")
                                               .arg(VoucherListModel::pageSize)
                                               .arg(qint64(page) * VoucherListModel::pageSize));
}
} // namespace

VoucherListModel::VoucherListModel(AppScope &scope, QObject *parent) : QAbstractListModel(parent), m_scope(scope)
{
    connect(&scope.service<VoucherListFilters>(), &VoucherListFilters::changed, this, &VoucherListModel::restart);
    restart();
}

VoucherListModel::~VoucherListModel() = default;

void VoucherListModel::reload()
{
    m_status = Status::loading;
    emit statusChanged();
    restart();
}

void VoucherListModel::restart()
{
    const VoucherListFilters &filters = m_scope.service<VoucherListFilters>();
    const std::optional<QString> search =
        filters.search().isEmpty() ? std::nullopt : std::optional<QString>(filters.search());
    SqlArgs args;
    const QString where = VoucherRepository::listCondition(search, filters.status(), filters.type(), args);
    // Answers of the old filters can no longer land.
    ++m_generation;
    m_pending.clear();
    m_headSeen = false;
    m_watch.reset();
    m_where = where;
    m_args = args;
    m_watch = m_scope.appDatabase().watch<Head>(
        {VouchersTable::sqlName()},
        [where, args](SqlConnection &c) {
            Head head;
            const QString count = QStringLiteral("SELECT COUNT(*) FROM vouchers") +
                                  (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
            const SqlRows rows = c.select(count, args);
            head.count = rows.empty() ? 0 : int(std::get<qint64>(rows.front().values().front()));
            head.firstPage = readPage(c, where, args, 0);
            return head;
        },
        [this](const Head &head) { takeHead(head); },
        [this](const QString &error) {
            m_error = error;
            m_status = Status::error;
            beginResetModel();
            m_pages.clear();
            m_count = 0;
            endResetModel();
            emit statusChanged();
        });
}

void VoucherListModel::takeHead(const Head &head)
{
    const bool fresh = !m_headSeen || head.count != m_count;
    m_headSeen = true;
    if (fresh) {
        ++m_generation;
        m_pending.clear();
        beginResetModel();
        m_pages.clear();
        m_count = head.count;
        m_pages.insert(0, Page{head.firstPage, ++m_clock, false});
        endResetModel();
    } else {
        // The same number of vouchers: the held pages stay shown while they are read anew.
        ++m_generation;
        m_pending.clear();
        m_pages[0] = Page{head.firstPage, ++m_clock, false};
        for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
            if (it.key() != 0) {
                it->stale = true;
                request(it.key());
            }
        if (m_count > 0)
            emit dataChanged(index(0), index(std::min(m_count, pageSize) - 1));
    }
    const Status was = m_status;
    m_status = Status::rows;
    m_error.clear();
    if (was != m_status || fresh)
        emit statusChanged();
}

int VoucherListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

const Voucher *VoucherListModel::voucherAt(int row) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    int offset = 0;
    Page *page = HeldPages::pageOfRow(m_pages, row, pageSize, m_clock, &offset);
    if (!page) {
        request(row / pageSize);
        return nullptr;
    }
    return size_t(offset) < page->rows.size() ? &page->rows[size_t(offset)] : nullptr;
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

void VoucherListModel::request(int page) const
{
    if (m_pending.contains(page))
        return;
    m_pending.insert(page);
    auto *self = const_cast<VoucherListModel *>(this);
    self->fetch(page, m_generation);
}

QCoro::Task<void> VoucherListModel::fetch(int page, quint64 generation)
{
    QPointer<VoucherListModel> self(this);
    const QString where = m_where;
    const SqlArgs args = m_args;
    std::vector<Voucher> rows;
    try {
        QCoro::Task<std::vector<Voucher>> read =
            m_scope.appDatabase().run([where, args, page](SqlConnection &c) { return readPage(c, where, args, page); });
        rows = co_await read;
    } catch (const std::exception &) {
        // The watch reports a database that fails; a page asked again is read again.
        if (self && generation == m_generation)
            m_pending.remove(page);
        co_return;
    }
    if (!self || generation != m_generation)
        co_return;
    m_pending.remove(page);
    m_pages[page] = Page{std::move(rows), ++m_clock, false};
    evict();
    const int first = page * pageSize;
    const int last = std::min(m_count, first + pageSize) - 1;
    if (last >= first)
        emit dataChanged(index(first), index(last));
}

void VoucherListModel::evict()
{
    HeldPages::evict(m_pages, keptPages);
}
