#pragma once

#include "core/db/paged_list_model.h"
#include "features/returns/data/return_kind.h"
#include "features/returns/data/return_record.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AppScope;

// The returns of one kind, newest return date first (those of one date in the order they were
// stored), narrowed to the status that ReturnListState keeps for the kind, read a page at a time.
// Follows the kind's tables: a committed write counts them again and reads the pages held anew
// (the rows shown staying until the new ones arrive); a change of filter or a refresh starts
// from the first page (loading).
//
// The name of a return's customer or supplier is loaded the first time a card asks for it, once
// per contact id for the model's life however many cards show it; a contact that is missing or
// cannot be read only leaves the name out.
class ReturnListModel : public PagedListModel<ReturnRecord>
{
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole + 1 };
    // The contact's name, or none when there is no such contact; a throw counts as none.
    using NameLoader = std::function<QCoro::Task<std::optional<QString>>(QString contactId)>;

    ReturnListModel(AppScope &scope, ReturnKind kind, QObject *parent = nullptr);
    ReturnListModel(AppScope &scope, ReturnKind kind, NameLoader names, QObject *parent = nullptr);
    ~ReturnListModel() override;

    ReturnKind kind() const { return m_kind; }
    const std::optional<QString> &statusFilter() const { return m_filter; }

    // Display: the return number; IdRole: its local id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's return, or null while its page is being read (the read is then asked for).
    const ReturnRecord *recordAt(int row) const { return rowAt(row); }
    // The row's contact name once loaded; none while it loads and when there is none to show.
    // Asking for a contact not yet asked for starts its one load.
    std::optional<QString> contactNameAt(int row) const;

    // Pull to refresh and Retry: loading, then the list read anew with the same filter; names
    // that failed to load are asked for again.
    void refresh();

private:
    Query query() const override;
    void restart();
    QCoro::Task<void> loadName(QString contactId) const;

    AppScope &m_scope;
    ReturnKind m_kind;
    NameLoader m_names;
    std::optional<QString> m_filter;
    // Every contact id asked for: its name, none once it turned out missing or unreadable.
    mutable QHash<QString, std::optional<QString>> m_nameCache;
    mutable QSet<QString> m_nameLoading;
    mutable QSet<QString> m_nameFailed;
};
