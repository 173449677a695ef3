/*
 * Presents a database select as a list model that holds a few pages at a time. requery starts a
 * watch whose run on the worker yields a Head; takeHead installs its count and first page, and
 * pageOf then has request and fetch bring further pages as their rows are looked at. The
 * generation number ties these together: requery and takeHead raise it, and fetch drops a page
 * read under an older one.
 */
#include "core/db/paged_list_model.h"

#include "core/db/app_database.h"
#include "core/utils/held_pages.h"

#include <QPointer>

#include <utility>

struct PagedListModelBase::Head
{
    int count = 0;
    PagedSelect select;
    PageData first;
};

PagedListModelBase::PagedListModelBase(AppDatabase &db, QObject *parent) : QAbstractListModel(parent), m_db(db) {}

PagedListModelBase::~PagedListModelBase() = default;

void PagedListModelBase::reload()
{
    m_status = Status::loading;
    emit statusChanged();
    requery();
}

void PagedListModelBase::requery()
{
    // Answers for the old select can no longer land.
    ++m_generation;
    m_pending.clear();
    // Until the new head is in, request reads nothing: m_readPage is about to belong to the new
    // source while m_select is still the old one.
    m_headSeen = false;
    m_watch.reset();
    Source source = this->source();
    m_readPage = source.page;
    m_watch = m_db.watch<Head>(
        source.tables,
        [select = std::move(source.select), read = std::move(source.page), rowsIn = std::move(source.rowsIn),
         countIn = std::move(source.countIn)](SqlConnection &c) {
            Head head;
            head.select = select(c);
            if (head.select.nothing)
                return head;
            head.first = read(c, head.select, 0);
            if (const int carried = head.first && countIn ? countIn(head.first) : -1; carried >= 0) {
                head.count = carried;
                return head;
            }
            // A first page with room to spare holds every row there is: it is the count, and a
            // search that matches few rows scans the table once, not twice.
            if (const int held = head.first && rowsIn ? rowsIn(head.first) : pageSize; held < pageSize) {
                head.count = held;
                return head;
            }
            // A first page of 37 rows has settled the count at 37 above; 100 rows may be all or
            // just the start, so the table is counted.
            const QString count =
                QStringLiteral("SELECT COUNT(*) AS n FROM ") + head.select.table +
                (head.select.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + head.select.where);
            const auto row = c.selectFirst(count, head.select.args);
            head.count = row ? int(row->integer(u"n")) : 0;
            return head;
        },
        [this](const Head &head) { takeHead(head); }, [this](const QString &error) { fail(error); });
}

void PagedListModelBase::takeHead(const Head &head)
{
    // After requery or a failure even an equal count resets the list, since the rows may come from
    // another select.
    const bool fresh = !m_headSeen || head.count != m_count;
    m_headSeen = true;
    ++m_generation;
    // Pages asked for and still on their way were read for the old head: they are asked again.
    const QSet<int> asked = std::exchange(m_pending, {});
    // Set before the requests below, because fetch copies m_select as it starts.
    m_select = head.select;
    if (fresh) {
        beginResetModel();
        m_pages.clear();
        m_count = head.count;
        if (head.first)
            m_pages.insert(0, Page{head.first, ++m_clock});
        endResetModel();
    } else {
        // As many rows as before: the rows held stay shown while they are read anew.
        if (head.first)
            m_pages[0] = Page{head.first, ++m_clock};
        for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
            if (it.key() != 0)
                request(it.key());
        // A page both held and asked for is read once: request skips a page already pending.
        for (int page : asked)
            if (page != 0)
                request(page);
        if (m_count > 0)
            emit dataChanged(index(0), index(std::min(m_count, pageSize) - 1));
    }
    const Status was = m_status;
    m_status = Status::rows;
    m_error.clear();
    if (was != m_status || fresh)
        emit statusChanged();
}

void PagedListModelBase::fail(const QString &error)
{
    m_error = error;
    m_status = Status::error;
    // Stops request from reading until a head arrives, which then resets the list.
    m_headSeen = false;
    beginResetModel();
    m_pages.clear();
    m_count = 0;
    endResetModel();
    emit statusChanged();
}

int PagedListModelBase::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

const void *PagedListModelBase::pageOf(int row, int *offset) const
{
    if (row < 0 || row >= m_count)
        return nullptr;
    const Page *page = HeldPages::pageOfRow(m_pages, row, pageSize, m_clock, offset);
    if (!page) {
        // Row 250 lies on page 2: the caller gets null now, and dataChanged once that page lands.
        request(row / pageSize);
        return nullptr;
    }
    return page->data.get();
}

void PagedListModelBase::forEachHeldPage(const std::function<void(const void *)> &visit) const
{
    for (const Page &page : std::as_const(m_pages))
        if (page.data)
            visit(page.data.get());
}

void PagedListModelBase::request(int page) const
{
    if (m_pending.contains(page) || !m_headSeen)
        return;
    m_pending.insert(page);
    auto *self = const_cast<PagedListModelBase *>(this);
    self->fetch(page, m_generation);
}

QCoro::Task<void> PagedListModelBase::fetch(int page, quint64 generation)
{
    QPointer<PagedListModelBase> self(this);
    PageData data;
    try {
        // The worker gets copies of the select and the reader, since the model may change or be
        // destroyed meanwhile.
        QCoro::Task<PageData> reading =
            m_db.run([select = m_select, read = m_readPage, page](SqlConnection &c) { return read(c, select, page); });
        data = co_await reading;
    } catch (const std::exception &) {
        // The watch reports a database that fails; a page asked for again is read again.
        if (self && generation == m_generation)
            m_pending.remove(page);
        co_return;
    }
    // The model may be gone after the await, so self is tested before a member is touched. An
    // outdated read also leaves m_pending alone, as the same page may be pending again for the
    // newer head.
    if (!self || generation != m_generation)
        co_return;
    m_pending.remove(page);
    m_pages[page] = Page{std::move(data), ++m_clock};
    HeldPages::evict(m_pages, keptPages);
    const int first = page * pageSize;
    // With 250 rows, page 2 covers rows 200 to 249. After a failure the count is 0, last becomes
    // -1 and nothing is signalled.
    const int last = std::min(m_count, first + pageSize) - 1;
    if (last >= first)
        emit dataChanged(index(first), index(last));
}
