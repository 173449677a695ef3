#include "features/returns/providers/return_list_model.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/current_error.h"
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
    : QAbstractListModel(parent), m_scope(scope), m_kind(kind), m_names(std::move(names))
{
    for (const QString &table : ReturnRepository::listTables(kind))
        m_tables.insert(table);
    connect(&scope.appDatabase(), &AppDatabase::tablesChanged, this, [this](const QSet<QString> &tables) {
        if (tables.intersects(m_tables))
            requestRead();
    });
    connect(&scope.service<ReturnListState>(), &ReturnListState::statusFilterChanged, this,
            [this](ReturnKind changed) {
                if (changed == m_kind)
                    restart();
            });
    restart();
}

ReturnListModel::~ReturnListModel() = default;

void ReturnListModel::refresh()
{
    for (const QString &id : std::as_const(m_nameFailed))
        m_nameCache.remove(id);
    m_nameFailed.clear();
    restart();
}

void ReturnListModel::restart()
{
    m_filter = m_scope.service<ReturnListState>().statusFilter(m_kind);
    ++m_generation;
    beginResetModel();
    m_rows.clear();
    endResetModel();
    m_status = Status::loading;
    m_error.clear();
    emit statusChanged();
    requestRead();
}

void ReturnListModel::requestRead()
{
    if (m_reading) {
        m_again = true;
        return;
    }
    read();
}

QCoro::Task<void> ReturnListModel::read()
{
    QPointer<ReturnListModel> self(this);
    m_reading = true;
    do {
        m_again = false;
        const quint64 generation = m_generation;
        std::vector<ReturnRecord> rows;
        std::optional<QString> failure;
        try {
            auto reading = m_scope.service<ReturnRepository>().getReturns(m_kind, m_filter);
            rows = co_await reading;
        } catch (...) {
            failure = currentError();
        }
        if (!self)
            co_return;
        // A change of filter meanwhile has asked for another read, which answers instead.
        if (generation != m_generation)
            continue;
        if (failure)
            fail(*failure);
        else
            apply(std::move(rows));
    } while (m_again);
    m_reading = false;
}

void ReturnListModel::apply(std::vector<ReturnRecord> rows)
{
    const Status was = m_status;
    if (rows.size() == m_rows.size() && !rows.empty()) {
        // As many returns as before: the view keeps its place while the cards are redrawn.
        m_rows = std::move(rows);
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
    } else {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    m_status = Status::rows;
    m_error.clear();
    if (was != m_status)
        emit statusChanged();
}

void ReturnListModel::fail(const QString &error)
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    m_status = Status::error;
    m_error = error;
    emit statusChanged();
}

int ReturnListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const ReturnRecord *ReturnListModel::recordAt(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    return &m_rows[size_t(row)];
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
    const auto known = m_nameCache.constFind(id);
    if (known != m_nameCache.constEnd())
        return *known;
    if (!m_nameLoading.contains(id)) {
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
    if (!self)
        co_return;
    m_nameLoading.remove(contactId);
    m_nameCache.insert(contactId, name);
    if (failed)
        m_nameFailed.insert(contactId);
    if (!name || m_rows.empty())
        co_return;
    // The cards showing this contact are redrawn with the name; the view repaints only those
    // it shows.
    auto *model = const_cast<ReturnListModel *>(this);
    emit model->dataChanged(index(0), index(int(m_rows.size()) - 1));
}
