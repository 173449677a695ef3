#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;
class QWidget;

// What a screen's builder gets from the location it was opened for.
struct RouteState
{
    QString location;                       // the path with its query, as navigated to
    QString path;                           // without the query
    QString pattern;                        // the matched route's pattern ("/orders/:id"); empty when none matched
    QString name;                           // the matched route's name; may be empty
    QHash<QString, QString> pathParameters; // by name, without the colon
    QHash<QString, QString> queryParameters;
    QVariant extra; // what the caller attached to a push or a go

    QString param(const QString &key) const { return pathParameters.value(key); }
    std::optional<QString> query(const QString &key) const
    {
        const auto it = queryParameters.constFind(key);
        return it == queryParameters.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
};

using RouteBuilder = std::function<QWidget *(const RouteState &)>;

// One route: a path pattern whose segments starting with ":" are parameters, an optional
// name for named navigation, the name of the screen it opens, and the builder of that screen.
struct Route
{
    QString pattern;
    QString name;
    QString screen;
    RouteBuilder builder;
};

// The routes shown inside the navigation shell. The builder frames the shell's own page stack
// (handed in as `pages`) and returns the frame; it is built when the first shell route opens
// and removed when the last one closes.
class Router;
struct ShellRoute
{
    std::function<QWidget *(Router &router, QWidget *pages)> builder;
    std::vector<Route> routes;
};

// The whole table: the routes that fill the window, tried first, then the shell's routes, and
// where a page's back leads when no page lies below it (a page opened by go()): a location, or
// empty where back has nowhere to go.
struct RouteTable
{
    std::vector<Route> routes;
    ShellRoute shell;
    std::function<QString(const QString &path)> parentOf;
};

// A route that matched a location.
struct RouteMatch
{
    const Route *route = nullptr;
    bool inShell = false;
    RouteState state;
};

// What the guard decides for a location before its screen is built.
struct GuardDecision
{
    enum class Kind { allow, redirect, replace };
    Kind kind = Kind::allow;
    QString redirectTo;       // for redirect
    RouteBuilder replacement; // for replace: built instead of the route's screen

    static GuardDecision allow() { return {}; }
    static GuardDecision redirect(QString location) { return {Kind::redirect, std::move(location), {}}; }
    static GuardDecision replace(RouteBuilder builder) { return {Kind::replace, {}, std::move(builder)}; }
};
using RouteGuard = std::function<GuardDecision(const RouteMatch &)>;

// The one navigator of the window. It keeps a stack of opened locations: go() replaces the
// whole stack with one location, push() stacks one over the current and hands back what the
// pushed screen closes with, pop() closes the top one. Routes are tried in table order and the
// first whose whole pattern covers the whole path wins, so a fixed segment listed before a
// parameter at the same place takes precedence. A location no route matches opens a not-found
// page. view() is the widget that shows the top of the stack: pages of the shell's routes sit
// in the shell's page stack inside the shell frame; the others fill the view alone.
class Router : public QObject
{
    Q_OBJECT

public:
    // Guards deeper than this are taken for a loop and stop at the not-found page.
    static constexpr int maxRedirects = 5;

    explicit Router(RouteTable table, RouteGuard guard = {}, QObject *parent = nullptr);
    ~Router() override;

    // The first route that matches the location's whole path, with its parameters; none when no
    // route matches.
    std::optional<RouteMatch> match(const QString &location, const QVariant &extra = {}) const;
    // The location of a named route with its parameters filled in (percent-encoded) and a query.
    // An unknown name or a missing parameter is a programming error: std::invalid_argument.
    QString locationOf(const QString &name, const QHash<QString, QString> &params = {},
                       const QHash<QString, QString> &query = {}) const;

    // Replaces every open location with this one. Screens pushed before it get no result.
    void go(const QString &location, const QVariant &extra = {});
    void goNamed(const QString &name, const QHash<QString, QString> &params = {},
                 const QHash<QString, QString> &query = {}, const QVariant &extra = {});
    // Opens the location over the current one and completes with what it is closed with; an
    // invalid QVariant when it is closed without a result, removed by a go(), or the router goes.
    // The opener goes on inside that pop() or go(), once the pages are in place; one that may be
    // gone by then keeps a QPointer to itself.
    QCoro::Task<QVariant> push(QString location, QVariant extra = {});
    QCoro::Task<QVariant> pushNamed(const QString &name, const QHash<QString, QString> &params = {},
                                    const QHash<QString, QString> &query = {}, const QVariant &extra = {});
    // A page holding work that leaving would drop sets a check that answers, asking its user if
    // it must, whether the page may be left. goAsked() and the page's own back run it; a move the
    // application forces (a sign-out, a redirect) does not.
    using LeaveCheck = std::function<QCoro::Task<bool>()>;
    static void setLeaveCheck(QWidget *page, LeaveCheck check);
    // go() for where the user chose to go (the shell's navigation): asks the open pages that have
    // a leave check, top first, and goes only when every one lets it. True when it went. While a
    // check is asking, another goAsked() does nothing.
    QCoro::Task<bool> goAsked(QString location);

    // Closes the top location with a result. False (and nothing happens) when it is the only one.
    bool pop(const QVariant &result = {});
    bool canPop() const { return m_stack.size() > 1; }
    // The location back leads to from a page opened alone: the table's parent of the current
    // path; empty when there is none, or when a page lies below the current one.
    QString parentLocation() const;
    bool canGoBack() const { return canPop() || !parentLocation().isEmpty(); }
    // Leaves the current page: closes it with the result when a page lies below it, else goes to
    // its parent location. False (and nothing happens) when there is neither.
    bool back(const QVariant &result = {});

    // Asks the guard again about every open location: a location it now redirects sends the
    // router there; a page it now replaces, or no longer replaces, is built anew.
    void refresh();

    // The path of the top location without its query; empty before the first navigation.
    QString currentPath() const;
    QString currentLocation() const;
    const RouteState *currentState() const;
    // The paths of the open locations, bottom first.
    QStringList stackPaths() const;
    // The page shown for the top location (the screen, or what replaced it).
    QWidget *currentPage() const;
    bool isShellShown() const { return m_shell != nullptr; }

    QWidget *view() const;
    // The router whose view holds this widget; nullptr when the widget is outside any.
    static Router *of(const QWidget *widget);

signals:
    void locationChanged(const QString &path);

private:
    struct ResultSlot;
    struct ResultAwaiter;
    struct Entry
    {
        RouteMatch match;
        GuardDecision::Kind decision = GuardDecision::Kind::allow;
        QPointer<QWidget> page;
        std::shared_ptr<ResultSlot> result;
    };

    // Matches and guards a location; follows redirects. Returns the entry to open.
    Entry resolve(const QString &location, const QVariant &extra) const;
    QWidget *buildPage(Entry &entry) const;
    void open(Entry entry, bool replaceStack);
    void present();
    void discard(Entry &entry);
    static void complete(const std::shared_ptr<ResultSlot> &slot, const QVariant &value);
    const Route *routeNamed(const QString &name) const;
    static LeaveCheck leaveCheckOf(const QWidget *page);

    RouteTable m_table;
    RouteGuard m_guard;
    Route m_notFound;
    std::vector<Entry> m_stack;
    bool m_askingToLeave = false;
    QPointer<QStackedWidget> m_view;
    QPointer<QWidget> m_shell;
    QPointer<QStackedWidget> m_shellPages;
};
