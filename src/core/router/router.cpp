/*
 * Turns location strings into pages on a stack and keeps the widgets in step with that stack. A
 * location passes through resolve(), which matches it against the route table and asks the guard,
 * then through open(), which builds the page, and present(), which places it in the outer view or
 * in the shell. go() replaces the whole stack, while push() adds an entry whose result slot a
 * coroutine waits on until complete() fills it. Widgets are rearranged before signals are sent and
 * waiting coroutines resume, because both may call back into the router.
 */
#include "core/router/router.h"

#include "core/router/route_message_page.h"

#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {
// Set on the view by the constructor and looked for by Router::of() on its way up the parents.
constexpr const char *routerProperty = "veltanoRouter";

struct SplitLocation
{
    QString path;
    QHash<QString, QString> query;
};

// Cuts at the first question mark. The path stays percent-encoded, while query keys and values are
// decoded. A repeated key keeps its last value: "/a?x=1&x=2" gives the path "/a" and x = "2".
SplitLocation split(const QString &location)
{
    SplitLocation out;
    const qsizetype mark = location.indexOf(u'?');
    out.path = mark < 0 ? location : location.left(mark);
    if (mark >= 0) {
        const QUrlQuery query(location.mid(mark + 1));
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            out.query.insert(key, value);
    }
    return out;
}

// Empty parts are dropped, so "/a//b/" and "/a/b" give the same two segments and "/" gives none.
QStringList segmentsOf(const QString &path)
{
    return path.split(u'/', Qt::SkipEmptyParts);
}

// The parameters of the pattern over the path, or none when the pattern does not cover the
// whole path segment for segment.
std::optional<QHash<QString, QString>> matchPattern(const QStringList &pattern, const QStringList &path)
{
    // Equal lengths also make path[i] valid in the loop below.
    if (pattern.size() != path.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QString &want = pattern[i];
        // A segment starting with a colon accepts whatever stands in its place. Decoding comes
        // after the path was cut, so an encoded slash stays inside its parameter: "/item/:id" over
        // "/item/a%2Fb" gives id = "a/b".
        if (want.startsWith(u':'))
            params.insert(want.mid(1), QUrl::fromPercentEncoding(path[i].toUtf8()));
        else if (want != path[i])
            return std::nullopt;
    }
    return params;
}
} // namespace

// Shared by the stack entry and the coroutine of push(), so it outlives whichever of them lets go
// first.
struct Router::ResultSlot
{
    bool done = false;
    QVariant value;
    std::coroutine_handle<> waiter;
};

// When the slot is already done, the coroutine goes on without suspending. That happens if a
// listener of locationChanged pops the page before push() reaches its wait.
struct Router::ResultAwaiter
{
    std::shared_ptr<ResultSlot> slot;
    bool await_ready() const noexcept { return slot->done; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { slot->waiter = handle; }
    QVariant await_resume() const { return slot->value; }
};

// The view starts without a parent. Whoever places it in a window takes over its deletion;
// otherwise the destructor deletes it.
Router::Router(RouteTable table, RouteGuard guard, QObject *parent)
    : QObject(parent), m_table(std::move(table)), m_guard(std::move(guard)), m_view(new QStackedWidget)
{
    m_view->setObjectName(QStringLiteral("routerView"));
    m_view->setProperty(routerProperty, QVariant::fromValue<QObject *>(this));
    m_notFound.screen = QStringLiteral("NotFound");
    m_notFound.builder = [](const RouteState &state) -> QWidget * {
        return new RouteMessagePage({QStringLiteral("Page not found"), QStringLiteral("الصفحة غير موجودة")},
                                    {state.location, state.location});
    };
}

Router::~Router()
{
    // The view may already be gone, deleted by its parent widget.
    if (m_view) {
        m_view->setProperty(routerProperty, QVariant());
        if (!m_view->parent())
            delete m_view;
    }
    // A push still open when the router goes completes now, with nothing.
    std::vector<Entry> open;
    // Emptied before the openers resume, so code running on from a push finds no entries left in
    // the router.
    open.swap(m_stack);
    for (Entry &entry : open)
        complete(entry.result, QVariant());
}

// The first fitting route wins, in table order, with the routes outside the shell tried first. A
// pattern "/a/:id" listed before "/a/new" therefore takes "/a/new" with id = "new". The match
// points into m_table, so the table must stay unchanged while entries refer to it.
std::optional<RouteMatch> Router::match(const QString &location, const QVariant &extra) const
{
    const SplitLocation where = split(location);
    const QStringList segments = segmentsOf(where.path);
    auto tryRoutes = [&](const std::vector<Route> &routes, bool inShell) -> std::optional<RouteMatch> {
        for (const Route &route : routes) {
            auto params = matchPattern(segmentsOf(route.pattern), segments);
            if (!params)
                continue;
            RouteMatch m;
            m.route = &route;
            m.inShell = inShell;
            m.state = {location, where.path, route.pattern, route.name, std::move(*params), where.query, extra};
            return m;
        }
        return std::nullopt;
    };
    if (auto top = tryRoutes(m_table.routes, false))
        return top;
    return tryRoutes(m_table.shell.routes, true);
}

const Route *Router::routeNamed(const QString &name) const
{
    for (const auto *routes : {&m_table.routes, &m_table.shell.routes}) {
        const auto it = std::find_if(routes->begin(), routes->end(), [&](const Route &r) { return r.name == name; });
        if (it != routes->end())
            return &*it;
    }
    return nullptr;
}

QString Router::locationOf(const QString &name, const QHash<QString, QString> &params,
                           const QHash<QString, QString> &query) const
{
    // An empty name is refused here, since it would otherwise match the first route that has no
    // name.
    const Route *route = name.isEmpty() ? nullptr : routeNamed(name);
    if (!route)
        throw std::invalid_argument("Router: no route named " + name.toStdString());
    QStringList out;
    for (const QString &segment : segmentsOf(route->pattern)) {
        if (!segment.startsWith(u':')) {
            out << segment;
            continue;
        }
        // A missing parameter throws, while surplus ones are ignored.
        const auto it = params.constFind(segment.mid(1));
        if (it == params.constEnd())
            throw std::invalid_argument("Router: route " + name.toStdString() + " needs the parameter " +
                                        segment.mid(1).toStdString());
        out << QString::fromUtf8(QUrl::toPercentEncoding(*it));
    }
    QString location = u'/' + out.join(u'/');
    if (!query.isEmpty()) {
        QStringList keys = query.keys();
        // A hash has no fixed order; sorting gives the same query the same location each time.
        keys.sort();
        // Keys and values are encoded before they are joined, so a value "a&b" becomes "a%26b"
        // instead of splitting the query, and split() turns it back.
        QUrlQuery q;
        for (const QString &key : keys)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)),
                           QString::fromUtf8(QUrl::toPercentEncoding(query.value(key))));
        location += u'?' + q.toString(QUrl::FullyEncoded);
    }
    return location;
}

// Follows the guard's redirects, matching anew after each, for at most maxRedirects + 1 lookups.
// Unknown locations get the not-found route without the guard being asked. The guard's answer is
// stored in the entry so that refresh() can tell whether it has changed.
Router::Entry Router::resolve(const QString &location, const QVariant &extra) const
{
    QString where = location;
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        Entry entry;
        if (auto m = match(where, extra)) {
            entry.match = std::move(*m);
        } else {
            entry.match.route = &m_notFound;
            entry.match.state.location = where;
            entry.match.state.path = split(where).path;
            entry.match.state.extra = extra;
            return entry;
        }
        const GuardDecision decision = m_guard ? m_guard(entry.match) : GuardDecision::allow();
        if (decision.kind == GuardDecision::Kind::redirect) {
            where = decision.redirectTo;
            continue;
        }
        entry.decision = decision.kind;
        // The replacement is set as the page already here, so buildPage() keeps it and does not
        // run the route's own builder.
        if (decision.kind == GuardDecision::Kind::replace)
            entry.page = decision.replacement(entry.match.state);
        return entry;
    }
    qWarning("Router: redirect loop from %s", qPrintable(location));
    Entry entry;
    entry.match.route = &m_notFound;
    entry.match.state.location = location;
    entry.match.state.path = split(location).path;
    return entry;
}

QWidget *Router::buildPage(Entry &entry) const
{
    if (entry.page)
        return entry.page;
    const Route &route = *entry.match.route;
    QWidget *page = route.builder ? route.builder(entry.match.state) : nullptr;
    // A route with no builder, or one whose builder returns null, shows the not-found page.
    if (!page)
        page = m_notFound.builder(entry.match.state);
    page->setProperty("routePattern", route.pattern);
    entry.page = page;
    return page;
}

// Replaces the stack without consulting the leave checks; goAsked() is the way that does.
void Router::go(const QString &location, const QVariant &extra)
{
    open(resolve(location, extra), true);
}

namespace {
// Carries a page's leave check as a child of the page, so it goes with the page.
class LeaveCheckHolder : public QObject
{
public:
    // The class declares no Q_OBJECT, so the object name is what tells the holder from the page's
    // other children.
    LeaveCheckHolder(QObject *page, Router::LeaveCheck check) : QObject(page), check(std::move(check))
    {
        setObjectName(QStringLiteral("routerLeaveCheck"));
    }
    Router::LeaveCheck check;
};
} // namespace

void Router::setLeaveCheck(QWidget *page, LeaveCheck check)
{
    if (!page)
        return;
    // Removing the old holder first keeps one check per page, and an empty check just clears it.
    // Looking at direct children leaves the checks of nested pages alone.
    delete page->findChild<LeaveCheckHolder *>(QStringLiteral("routerLeaveCheck"), Qt::FindDirectChildrenOnly);
    if (check)
        new LeaveCheckHolder(page, std::move(check));
}

Router::LeaveCheck Router::leaveCheckOf(const QWidget *page)
{
    const auto *holder =
        page ? page->findChild<LeaveCheckHolder *>(QStringLiteral("routerLeaveCheck"), Qt::FindDirectChildrenOnly)
             : nullptr;
    return holder ? holder->check : LeaveCheck();
}

// Asks the pages from the top of the stack down and stops at the first refusal. A second call made
// while one is still asking returns false at once. The location is taken by value because the
// coroutine can outlive the caller's string.
QCoro::Task<bool> Router::goAsked(QString location)
{
    if (m_askingToLeave)
        co_return false;
    QPointer<Router> self(this);
    // Guarded pointers, since a page may be deleted while an earlier question is open; a page that
    // is gone has no check and is passed over.
    std::vector<QPointer<QWidget>> pages;
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        pages.emplace_back(it->page);
    m_askingToLeave = true;
    for (const QPointer<QWidget> &page : pages) {
        // A copy kept in the coroutine, so what the check captured survives the wait even if the
        // page does not.
        const LeaveCheck check = leaveCheckOf(page);
        if (!check)
            continue;
        auto asking = check();
        const bool mayLeave = co_await asking;
        // The router may have been deleted during the wait, so no member can be touched before
        // this test.
        if (!self)
            co_return false;
        if (!mayLeave) {
            m_askingToLeave = false;
            co_return false;
        }
    }
    m_askingToLeave = false;
    go(location);
    co_return true;
}

void Router::goNamed(const QString &name, const QHash<QString, QString> &params, const QHash<QString, QString> &query,
                     const QVariant &extra)
{
    go(locationOf(name, params, query), extra);
}

QCoro::Task<QVariant> Router::push(QString location, QVariant extra)
{
    Entry entry = resolve(location, extra);
    auto slot = std::make_shared<ResultSlot>();
    // The slot goes into the entry before open(), because a listener may close the page while
    // open() is still running.
    entry.result = slot;
    open(std::move(entry), false);
    // A named awaiter: GCC 12 destroys a temporary in a co_await expression twice.
    ResultAwaiter awaiter{std::move(slot)};
    co_return co_await awaiter;
}

// Not a coroutine itself: the references are used up before it returns, and an unknown name or
// missing parameter throws straight to the caller.
QCoro::Task<QVariant> Router::pushNamed(const QString &name, const QHash<QString, QString> &params,
                                        const QHash<QString, QString> &query, const QVariant &extra)
{
    return push(locationOf(name, params, query), extra);
}

// The new page is presented before the old ones are discarded, so the view passes directly from
// one to the other. Replaced pushes complete last, with an empty value. They sit in a local
// vector, so a resumed opener may navigate without disturbing the loop.
void Router::open(Entry entry, bool replaceStack)
{
    std::vector<Entry> removed;
    if (replaceStack)
        removed.swap(m_stack);
    buildPage(entry);
    m_stack.push_back(std::move(entry));
    present();
    for (Entry &old : removed)
        discard(old);
    emit locationChanged(currentPath());
    for (Entry &old : removed)
        complete(old.result, QVariant());
}

bool Router::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    // Taken off the stack first so that present() shows the entry beneath. An entry opened by go()
    // has no slot, and complete() then does nothing.
    Entry top = std::move(m_stack.back());
    m_stack.pop_back();
    present();
    discard(top);
    emit locationChanged(currentPath());
    complete(top.result, result);
    return true;
}

// Applies only to a lone entry; with more on the stack, going back means popping.
QString Router::parentLocation() const
{
    if (m_stack.size() != 1 || !m_table.parentOf)
        return {};
    return m_table.parentOf(currentPath());
}

bool Router::back(const QVariant &result)
{
    if (pop(result))
        return true;
    const QString parent = parentLocation();
    if (parent.isEmpty())
        return false;
    // Here the result is dropped, as a page standing alone has no entry beneath to receive it.
    go(parent);
    return true;
}

// Asks the guard again about the open entries, for use when its answers may have changed. A
// rebuilt entry keeps its result slot, so a push waiting on it still completes later.
void Router::refresh()
{
    if (!m_guard)
        return;
    bool rebuilt = false;
    for (Entry &entry : m_stack) {
        if (entry.match.route == &m_notFound)
            continue;
        const GuardDecision decision = m_guard(entry.match);
        if (decision.kind == GuardDecision::Kind::redirect) {
            // go() empties the stack this loop runs over, so the loop must end here.
            go(decision.redirectTo);
            return;
        }
        // The same kind of answer keeps the page, along with what the user has entered in it.
        if (decision.kind == entry.decision)
            continue;
        // The answer changed (a permission arrived or went): the page is built anew.
        discard(entry);
        entry.decision = decision.kind;
        if (decision.kind == GuardDecision::Kind::replace)
            entry.page = decision.replacement(entry.match.state);
        // discard() cleared the page, so this builds the route's own page unless a replacement was
        // just set.
        buildPage(entry);
        rebuilt = true;
    }
    if (rebuilt)
        present();
}

// Brings the widgets in line with m_stack and can be called again without harm to pages already
// placed. The shell is built when the first entry needs it and stays while an entry inside it
// remains, even under a page outside the shell.
void Router::present()
{
    const bool anyInShell = std::any_of(m_stack.begin(), m_stack.end(), [](const Entry &e) { return e.match.inShell; });
    if (anyInShell && !m_shell) {
        m_shellPages = new QStackedWidget;
        m_shellPages->setObjectName(QStringLiteral("shellPages"));
        QWidget *frame = m_table.shell.builder ? m_table.shell.builder(*this, m_shellPages) : m_shellPages.data();
        m_shell = frame;
        m_view->addWidget(frame);
    }
    for (Entry &entry : m_stack) {
        QStackedWidget *host = entry.match.inShell ? m_shellPages.data() : m_view.data();
        // Adding a page to its host also makes the host its parent and owner.
        if (host->indexOf(entry.page) < 0)
            host->addWidget(entry.page);
    }
    // The shell is set to its topmost entry even when covered. With shell pages A and B under an
    // outside page C, the view shows C while the shell holds B ready for when C is popped.
    const Entry *lastInShell = nullptr;
    for (const Entry &entry : m_stack)
        if (entry.match.inShell)
            lastInShell = &entry;
    if (lastInShell)
        m_shellPages->setCurrentWidget(lastInShell->page);
    if (!m_stack.empty())
        m_view->setCurrentWidget(m_stack.back().match.inShell ? m_shell.data() : m_stack.back().page.data());
    if (!anyInShell && m_shell) {
        // Going to a route outside the shell removes the shell. It may be the one whose button
        // asked for this, so it goes once control is back in the event loop.
        m_view->removeWidget(m_shell);
        m_shell->hide();
        m_shell->deleteLater();
        // Cleared at once so that the next shell route builds a new shell. The old one lives until
        // the event loop, which lets open() still discard the pages inside it.
        m_shell = nullptr;
        m_shellPages = nullptr;
    }
}

// Deletion is deferred because the page's own button may have started the call. Clearing the
// pointer makes buildPage() build afresh.
void Router::discard(Entry &entry)
{
    if (QWidget *page = entry.page) {
        if (auto *host = qobject_cast<QStackedWidget *>(page->parentWidget()))
            host->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    entry.page = nullptr;
}

void Router::complete(const std::shared_ptr<ResultSlot> &slot, const QVariant &value)
{
    if (!slot || slot->done)
        return;
    // Marked done and filled before resuming, since the opener reads the value at once and may
    // call back into the router. Later calls for the same slot are ignored.
    slot->done = true;
    slot->value = value;
    // The opener goes on at once; the router has finished rearranging its pages by now.
    if (auto waiter = std::exchange(slot->waiter, nullptr))
        waiter.resume();
}

QString Router::currentPath() const
{
    return m_stack.empty() ? QString() : m_stack.back().match.state.path;
}

QString Router::currentLocation() const
{
    return m_stack.empty() ? QString() : m_stack.back().match.state.location;
}

// Points into the stack, so it is valid only until the stack next changes.
const RouteState *Router::currentState() const
{
    return m_stack.empty() ? nullptr : &m_stack.back().match.state;
}

// Ordered from the bottom of the stack to the top.
QStringList Router::stackPaths() const
{
    QStringList out;
    for (const Entry &entry : m_stack)
        out << entry.match.state.path;
    return out;
}

QWidget *Router::currentPage() const
{
    return m_stack.empty() ? nullptr : m_stack.back().page.data();
}

QWidget *Router::view() const
{
    return m_view;
}

// The nearest view above the widget decides, which matters when routers are nested. A widget not
// yet placed under a view gets null.
Router *Router::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(routerProperty);
        if (value.isValid())
            return qobject_cast<Router *>(value.value<QObject *>());
    }
    return nullptr;
}
