/*
 * Feeds a paged list of returns of one kind. The filter is copied from ReturnListState, query()
 * turns it into a select and a page reader, and a filter change or refresh reloads. Contact names
 * come separately: contactNameAt starts a load, loadName caches the result and signals the rows to
 * redraw.
 */
#include "features/returns/providers/return_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/contacts/data/contact_repository.h"
#include "features/returns/data/return_repository.h"
#include "features/returns/providers/return_list_state.h"

#include <QPointer>

namespace {

QCoro::Task<std::optional<QString>> contactName(AppScope &scope, QString contactId)
{
    auto reading = scope.service<ContactRepository>().getById(contactId);
    const std::optional<Contact> contact = co_await reading;
    if (!contact)
        co_return std::nullopt;
    co_return contact->name;
}

} // namespace

ReturnListModel::ReturnListModel(AppScope &scope, ReturnKind kind, QObject *parent)
    : ReturnListModel(
          scope, kind, [&scope](QString contactId) { return contactName(scope, std::move(contactId)); }, parent)
{
}

ReturnListModel::ReturnListModel(AppScope &scope, ReturnKind kind, NameLoader names, QObject *parent)
    : PagedListModel(scope.appDatabase(), parent), m_scope(scope), m_kind(kind), m_names(std::move(names))
{
    connect(&scope.service<ReturnListState>(), &ReturnListState::statusFilterChanged, this,
            [this](ReturnKind changed) {
                if (changed == m_kind)
                    restart();
            });
    // Read ahead of requery, because query() builds its select from m_filter.
    m_filter = m_scope.service<ReturnListState>().statusFilter(m_kind);
    requery();
}

ReturnListModel::~ReturnListModel() = default;

void ReturnListModel::refresh()
{
    // Only names whose load threw are forgotten; a contact found missing stays cached as none and
    // is not asked for again.
    for (const QString &id : std::as_const(m_nameFailed))
        m_nameCache.remove(id);
    m_nameFailed.clear();
    restart();
}

void ReturnListModel::restart()
{
    m_filter = m_scope.service<ReturnListState>().statusFilter(m_kind);
    reload();
}

ReturnListModel::Query ReturnListModel::query() const
{
    const ReturnKind kind = m_kind;
    // The lambdas capture the kind and the finished select by value, not the model, so they can
    // run on the worker without touching its members.
    return {ReturnRepository::listTables(kind),
            [select = ReturnRepository::listSelect(kind, m_filter)](SqlConnection &) { return select; },
            [kind](SqlConnection &c, const PagedSelect &select, int page) {
                return ReturnRepository::listPage(c, kind, select, page, pageSize);
            }};
}

QVariant ReturnListModel::data(const QModelIndex &index, int role) const
{
    const ReturnRecord *record = index.isValid() ? recordAt(index.row()) : nullptr;
    if (!record)
        return {};
    if (role == Qt::DisplayRole)
        return record->returnNumber;
    if (role == IdRole)
        return record->id;
    return {};
}

std::optional<QString> ReturnListModel::contactNameAt(int row) const
{
    const ReturnRecord *record = recordAt(row);
    if (!record || !record->contactId || record->contactId->isEmpty())
        return std::nullopt;
    const QString &id = *record->contactId;
    // A cached none also counts as known, which is why the entry is looked up and not just its
    // value.
    const auto known = m_nameCache.constFind(id);
    if (known != m_nameCache.constEnd())
        return *known;
    if (!m_nameLoading.contains(id)) {
        // Marked before the call, since the coroutine starts at once and may remove the id before
        // it returns.
        m_nameLoading.insert(id);
        loadName(id);
    }
    return std::nullopt;
}

QCoro::Task<void> ReturnListModel::loadName(QString contactId) const
{
    QPointer<const ReturnListModel> self(this);
    std::optional<QString> name;
    bool failed = false;
    try {
        auto loading = m_names(contactId);
        name = co_await loading;
    } catch (...) {
        failed = true;
    }
    // The model may have been destroyed during the load; its members are then gone.
    if (!self)
        co_return;
    m_nameLoading.remove(contactId);
    m_nameCache.insert(contactId, name);
    if (failed)
        m_nameFailed.insert(contactId);
    // With no rows the last index would be row -1.
    if (!name || rowCount() == 0)
        co_return;
    // The cards showing this contact are redrawn with the name; the view repaints only those
    // it shows.
    auto *model = const_cast<ReturnListModel *>(this);
    emit model->dataChanged(index(0), index(rowCount() - 1));
}
