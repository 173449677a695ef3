#pragma once

#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/sync/pull/pull_context.h"
#include "loopback_server.h"
#include "test_scope.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

// A signed-in scope against the loopback server, the service's id maps and a fixed clock for
// the cursor, for the tests of the pulls. Every reply a test reads is scripted.
class PullFixture
{
public:
    using json = nlohmann::ordered_json;

    PullFixture() { loopback.signInDemo(scope); }

    AppDatabase &db() { return scope.database(); }
    PullContext context()
    {
        return PullContext{scope.database(), scope.appScope().tenantHttpClient(), scope.preferences(), maps};
    }
    TenantServer &server() { return loopback.server(); }

    // The next reply to the tenant path ("/product/list").
    void reply(const QString &path, const json &body, int status = 200)
    {
        server().script(ScriptedReply::json(u"/api/v1"_qs + path, status, body));
    }
    void replyRaw(const QString &path, const QByteArray &body, int status = 200)
    {
        server().script(ScriptedReply::raw(u"/api/v1"_qs + path, status, body));
    }
    void dropConnection(const QString &path)
    {
        ScriptedReply dropped;
        dropped.path = u"/api/v1"_qs + path;
        dropped.kind = ScriptedReply::Kind::closeConnection;
        // The network layer tries a closed kept-alive connection once more.
        dropped.times = 2;
        server().script(dropped);
    }
    QList<RecordedRequest> requests(const QString &path) { return server().requestsTo(u"/api/v1"_qs + path); }
    // One query parameter of each request to the path, decoded; "-" where it was not sent.
    QStringList sent(const QString &path, const QString &name)
    {
        QStringList values;
        for (const RecordedRequest &r : requests(path)) {
            const QUrlQuery query(r.query);
            values << (query.hasQueryItem(name) ? query.queryItemValue(name, QUrl::FullyDecoded) : u"-"_qs);
        }
        return values;
    }

    void exec(const QString &sql, SqlArgs args = {}) { await(db().rawExecute(sql, std::move(args))); }
    SqlRows rows(const QString &sql, SqlArgs args = {}) { return await(db().rawSelect(sql, std::move(args))); }
    // The first column of every row, as text ("NULL" for a null).
    QStringList column(const QString &sql, SqlArgs args = {})
    {
        QStringList out;
        for (const SqlRow &row : rows(sql, std::move(args)))
            out << (isNull(row.at(0)) ? u"NULL"_qs : sqlValueText(row.at(0)));
        return out;
    }
    QString one(const QString &sql, SqlArgs args = {})
    {
        const QStringList all = column(sql, std::move(args));
        return all.isEmpty() ? u"<none>"_qs : all.front();
    }

    // The unique index every file has on products(server_id).
    void indexProductServerIds()
    {
        exec(u"CREATE UNIQUE INDEX IF NOT EXISTS uq_products_server_id ON products(server_id) "
             "WHERE server_id IS NOT NULL"_qs);
    }
    // Without it, as in a file that stored copies before the index existed.
    void dropProductServerIdIndex() { exec(u"DROP INDEX IF EXISTS uq_products_server_id"_qs); }

    // The time the cursor clock gives, and how many requests the server had seen when it was read.
    static QDateTime notedTime() { return QDateTime(QDate(2026, 5, 1), QTime(8, 30, 0, 250), Qt::UTC); }
    static QString notedText() { return u"2026-05-01T08:30:00.250Z"_qs; }
    int requestsWhenNoted = -1;
    std::function<QDateTime()> clock()
    {
        return [this] {
            requestsWhenNoted = int(server().requests().size());
            return notedTime();
        };
    }

    TestScope scope;
    LoopbackServer loopback{scope};
    PullIdMaps maps;
};
