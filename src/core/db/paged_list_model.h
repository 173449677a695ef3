#pragma once

#include "core/db/list_status.h"
#include "core/db/paged_select.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class AppDatabase;
class QueryWatch;
class SqlConnection;

// The untyped half of a paged list model: its watch, its count, the few pages it holds and the
// status a screen follows. The watch counts the rows and reads the first page in one run, again
// after every committed write to its tables; the further pages are read when a row of theirs is
// asked for. A run that finds as many rows as before keeps the held pages shown while it reads
// them anew, and only them; another count starts from the first page.
class PagedListModelBase : public QAbstractListModel
{
    Q_OBJECT

public:
    using Status = ListStatus;
    static constexpr int pageSize = 100;
    static constexpr int keptPages = 6;

    ~PagedListModelBase() override;

    Status status() const { return m_status; }
    const QString &error() const { return m_error; }
    int rowCount(const QModelIndex &parent = {}) const override;
    // Pages held now, the first included.
    int heldPages() const { return int(m_pages.size()); }

    // Loading, then counted and read from the start (pull to refresh, Retry).
    void reload();

signals:
    void statusChanged();

protected:
    // One page as the worker read it, typed by the subclass.
    using PageData = std::shared_ptr<const void>;
    struct Source
    {
        QStringList tables;
        std::function<PagedSelect(SqlConnection &)> select;
        std::function<PageData(SqlConnection &, const PagedSelect &, int page)> page;
        // How many rows a page read holds.
        std::function<int(const PageData &)> rowsIn;
        // The count of every row the first page's read carried, or -1 when it carried none.
        std::function<int(const PageData &)> countIn = {};
    };

    PagedListModelBase(AppDatabase &db, QObject *parent);

    // What to read, asked on this thread at each start; what it returns runs on the worker.
    virtual Source source() const = 0;
    // Watches anew (a subclass calls it once made, and when what it selects changes); the rows
    // held stay shown, with the status they had, until the first page of the new select arrives.
    void requery();
    // The data of the page holding the row and the row's place in it; null, and its read asked
    // for, while that page is not held.
    const void *pageOf(int row, int *offset) const;
    void forEachHeldPage(const std::function<void(const void *)> &visit) const;

private:
    struct Page
    {
        PageData data;
        quint64 lastUse = 0;
    };
    struct Head;

    void takeHead(const Head &head);
    void fail(const QString &error);
    void request(int page) const;
    QCoro::Task<void> fetch(int page, quint64 generation);

    AppDatabase &m_db;
    Status m_status = Status::loading;
    QString m_error;
    int m_count = 0;
    // Bumped at every start and every head: a page read for an older one is dropped.
    quint64 m_generation = 0;
    mutable quint64 m_clock = 0;
    mutable QHash<int, Page> m_pages;
    mutable QSet<int> m_pending;
    std::unique_ptr<QueryWatch> m_watch;
    // The select the count was made with, as resolved then: the further pages read the same rows.
    PagedSelect m_select;
    std::function<PageData(SqlConnection &, const PagedSelect &, int page)> m_readPage;
    bool m_headSeen = false;
};

// A paged list of Rows, each page read with an Extra per row (an order's figures, say) in one
// more query over the page's rows, or none.
template <class Row, class Extra = std::monostate> class PagedListModel : public PagedListModelBase
{
public:
    // The row, or null while its page is being read (the read is then asked for).
    const Row *rowAt(int row) const
    {
        int offset = 0;
        const Data *data = static_cast<const Data *>(pageOf(row, &offset));
        return data && size_t(offset) < data->rows.size() ? &data->rows[size_t(offset)] : nullptr;
    }
    const Extra *extraAt(int row) const
    {
        int offset = 0;
        const Data *data = static_cast<const Data *>(pageOf(row, &offset));
        return data && size_t(offset) < data->extras.size() ? &data->extras[size_t(offset)] : nullptr;
    }
    // Every row held now with its extra, in no particular order; asks for nothing.
    void forEachHeld(const std::function<void(const Row &, const Extra *)> &visit) const
    {
        forEachHeldPage([&](const void *page) {
            const Data &data = *static_cast<const Data *>(page);
            for (size_t i = 0; i < data.rows.size(); ++i)
                visit(data.rows[i], i < data.extras.size() ? &data.extras[i] : nullptr);
        });
    }

protected:
    struct Query
    {
        QStringList tables;
        std::function<PagedSelect(SqlConnection &)> select;
        // One page of the select's rows (PagedSelect::pageClause gives its ORDER BY and LIMIT).
        std::function<std::vector<Row>(SqlConnection &, const PagedSelect &, int page)> rows;
        std::function<std::vector<Extra>(SqlConnection &, const std::vector<Row> &)> extras = {};
        // Where measured to help: the first page together with the count of every row the
        // select matches, read in one statement, so a search scans its table once.
        std::function<std::vector<Row>(SqlConnection &, const PagedSelect &, int *count)> countedFirst = {};
    };

    using PagedListModelBase::PagedListModelBase;

    virtual Query query() const = 0;

private:
    struct Data
    {
        std::vector<Row> rows;
        std::vector<Extra> extras;
        int count = -1;
    };

    Source source() const final
    {
        Query q = query();
        return {std::move(q.tables), std::move(q.select),
                [rows = std::move(q.rows), extras = std::move(q.extras),
                 first = std::move(q.countedFirst)](SqlConnection &c, const PagedSelect &select, int page) -> PageData {
                    auto data = std::make_shared<Data>();
                    data->rows = page == 0 && first ? first(c, select, &data->count) : rows(c, select, page);
                    if (extras)
                        data->extras = extras(c, data->rows);
                    return data;
                },
                [](const PageData &page) { return int(static_cast<const Data *>(page.get())->rows.size()); },
                [](const PageData &page) { return static_cast<const Data *>(page.get())->count; }};
    }
};
