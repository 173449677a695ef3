#pragma once

#include "core/db/sql_value.h"
#include "vouchers_table.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

class AppScope;
class QueryWatch;

// The vouchers of the list, newest created first, as VoucherListFilters narrow them, read a
// page at a time. The model knows how many vouchers match and holds only the few pages that
// were asked for last, so a list of any length costs the pages shown. It follows the table
// live: a write anywhere counts the vouchers again and reads the held pages anew, the rows
// already shown staying until their new values arrive.
class VoucherListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int pageSize = 100;
    static constexpr int keptPages = 6;

    enum class Status { loading, error, rows };
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit VoucherListModel(AppScope &scope, QObject *parent = nullptr);
    ~VoucherListModel() override;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the voucher number; IdRole: its id. Invalid while the row's page is being read.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The row's voucher, or null while its page is being read (the read is then asked for).
    const Voucher *voucherAt(int row) const;
    // Pages held now; for the memory checks.
    int heldPages() const { return int(m_pages.size()); }

    // Counts and reads again from the start (pull to refresh, Retry).
    void reload();

signals:
    void statusChanged();

private:
    struct Page
    {
        std::vector<Voucher> rows;
        quint64 lastUse = 0;
        bool stale = false;
    };
    struct Head
    {
        int count = 0;
        std::vector<Voucher> firstPage;
    };

    void restart();
    void takeHead(const Head &head);
    void request(int page) const;
    QCoro::Task<void> fetch(int page, quint64 generation);
    void evict();

    AppScope &m_scope;
    Status m_status = Status::loading;
    QString m_error;
    QString m_where;
    SqlArgs m_args;
    int m_count = 0;
    quint64 m_generation = 0;
    mutable quint64 m_clock = 0;
    mutable QHash<int, Page> m_pages;
    mutable QSet<int> m_pending;
    std::unique_ptr<QueryWatch> m_watch;
    bool m_headSeen = false;
};
