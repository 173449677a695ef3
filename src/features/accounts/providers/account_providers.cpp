/*
 * Serves account lists as AccountStream objects, each built around a function that opens a
 * repository watch when it is called with its callbacks. The static makers build a new stream per
 * call, while the two keyed holders make one on the first request for a key, return it again later
 * and delete it when they are destroyed. The repository is looked up inside that function, not
 * when the stream is made. The filters just store the chosen values and signal a change.
 */
#include "features/accounts/providers/account_providers.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/accounts/data/account_repository.h"

#include <algorithm>

AccountStream::~AccountStream() = default;

AccountStream *AccountStream::roots(AppScope &scope, std::optional<QString> type, QObject *parent)
{
    // The scope is captured by reference, so it has to outlive the stream.
    return new AccountStream(
        [&scope, type](Rows onRows, Failure onError) {
            AccountRepository &repository = scope.service<AccountRepository>();
            if (type)
                return repository.watchRootsByType(*type, std::move(onRows), std::move(onError));
            return repository.watchRoots(std::move(onRows), std::move(onError));
        },
        parent);
}

AccountStream *AccountStream::list(AppScope &scope, std::optional<QString> type, std::optional<QString> search,
                                   QObject *parent)
{
    // An empty search is turned into none, so the repository sees one form of "no filter".
    if (search && search->isEmpty())
        search.reset();
    return new AccountStream(
        [&scope, type, search](Rows onRows, Failure onError) {
            AccountRepository &repository = scope.service<AccountRepository>();
            if (type)
                return repository.watchByType(*type, search, std::move(onRows), std::move(onError));
            return repository.watchAll(search, std::move(onRows), std::move(onError));
        },
        parent);
}

void AccountListFilters::setType(std::optional<QString> type)
{
    // Setting the same value again emits nothing, so listeners are not woken without a change.
    if (type == m_type)
        return;
    m_type = std::move(type);
    emit changed();
}

void AccountListFilters::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit changed();
}

AccountChildrenStreams::~AccountChildrenStreams()
{
    // The streams are made without a parent, so they are freed here; a reference got from of()
    // must not be used afterwards.
    qDeleteAll(m_streams);
}

AccountStream &AccountChildrenStreams::of(const QString &parentId)
{
    // A new key gets a null pointer, and the reference to that slot lets the assignment below
    // store the stream in the map.
    AccountStream *&stream = m_streams[parentId];
    if (!stream) {
        AppScope &scope = m_scope;
        stream = new AccountStream([&scope, parentId](AccountStream::Rows onRows, AccountStream::Failure onError) {
            return scope.service<AccountRepository>().watchChildren(parentId, std::move(onRows), std::move(onError));
        });
    }
    return *stream;
}

ParentAccountsByType::~ParentAccountsByType()
{
    qDeleteAll(m_streams);
}

AccountStream &ParentAccountsByType::of(const QString &type)
{
    AccountStream *&stream = m_streams[type];
    if (!stream) {
        AppScope &scope = m_scope;
        stream = new AccountStream([&scope, type](AccountStream::Rows onRows, AccountStream::Failure onError) {
            return scope.service<AccountRepository>().watchByType(
                type, std::nullopt,
                [onRows = std::move(onRows)](const std::vector<Account> &rows) {
                    // Filtered again on each delivery, so an account that becomes a parent, or
                    // stops being one, enters or leaves the list. With no parents an empty list is
                    // still delivered.
                    std::vector<Account> parents;
                    std::copy_if(rows.begin(), rows.end(), std::back_inserter(parents),
                                 [](const Account &a) { return a.isParent; });
                    onRows(parents);
                },
                std::move(onError));
        });
    }
    return *stream;
}
