#pragma once

#include "features/returns/data/return_kind.h"
#include "features/returns/data/return_record.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppScope;

// The returns of one kind, newest return date first, narrowed to the status that ReturnListState
// keeps for the kind. Read through the repository when made, read again after every committed
// write to the kind's tables (the rows shown staying until the new ones arrive), and from the
// start (loading) when the filter changes or on refresh. Announcements that arrive while a read
// runs fold into one more read.
//
// The name of a return's customer or supplier is loaded the first time a card asks for it, once
// per contact id for the model's life however many cards show it; a contact that is missing or
// cannot be read only leaves the name out.
class ReturnListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Status { loading, error, rows };
    enum Role { IdRole = Qt::UserRole + 1 };
    // The contact's name, or none when there is no such contact; a throw counts as none.
    using NameLoader = std::function<QCoro::Task<std::optional<QString>>(QString contactId)>;

    ReturnListModel(AppScope &scope, ReturnKind kind, QObject *parent = nullptr);
    ReturnListModel(AppScope &scope, ReturnKind kind, NameLoader names, QObject *parent = nullptr);
    ~ReturnListModel() override;

    ReturnKind kind() const { return m_kind; }
    Status status() const { return m_status; }
    const QString &error() const { return m_error; }
    const std::optional<QString> &statusFilter() const { return m_filter; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the return number; IdRole: its local id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const ReturnRecord *recordAt(int row) const;
    // The row's contact name once loaded; none while it loads and when there is none to show.
    // Asking for a contact not yet asked for starts its one load.
    std::optional<QString> contactNameAt(int row) const;

    // Pull to refresh and Retry: loading, then the list read anew with the same filter; names
    // that failed to load are asked for again.
    void refresh();

signals:
    void statusChanged();

private:
    void restart();
    void requestRead();
    QCoro::Task<void> read();
    void apply(std::vector<ReturnRecord> rows);
    void fail(const QString &error);
    QCoro::Task<void> loadName(QString contactId) const;

    AppScope &m_scope;
    ReturnKind m_kind;
    NameLoader m_names;
    QSet<QString> m_tables;
    std::optional<QString> m_filter;
    Status m_status = Status::loading;
    QString m_error;
    std::vector<ReturnRecord> m_rows;
    // A change of filter or a refresh: answers asked for before it are dropped.
    quint64 m_generation = 0;
    bool m_reading = false;
    bool m_again = false;
    // Every contact id asked for: its name, none once it turned out missing or unreadable.
    mutable QHash<QString, std::optional<QString>> m_nameCache;
    mutable QSet<QString> m_nameLoading;
    mutable QSet<QString> m_nameFailed;
};
