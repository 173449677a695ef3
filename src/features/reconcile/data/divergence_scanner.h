#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QCoroTask>
#include <QSet>

#include <chrono>
#include <functional>

class AppScope;
class SqlConnection;

// Compares the local copy of the fifteen entities with the server's lists and explains every
// difference. It writes nothing: local tables, the queue and the server stay as they are. Server
// problems never fail a scan; they mark it partial with the first reason met.
class DivergenceScanner
{
public:
    // Rows asked for per page, and the pages read per entity at most.
    static constexpr int pageSize = 500;
    static constexpr int maxPages = 50;
    // How long one page may take.
    static constexpr std::chrono::milliseconds pageLimit{45000};

    explicit DivergenceScanner(AppScope &scope);

    // Throws only when the queue, the archive or an entity's rows cannot be read.
    QCoro::Task<DivergenceReport> scan();

    // Tests shorten the page's limit; the clock names the scan's start and its duration.
    void setPageLimit(std::chrono::milliseconds limit) { m_pageLimit = limit; }
    void setClock(std::function<DateTime()> clock) { m_clock = std::move(clock); }

    // The compared columns whose canonical texts differ, in column order. An empty server text
    // against a set local one is no difference; the opposite is.
    static std::vector<FieldDifference> fieldDiff(const DivergenceRow &local, const DivergenceRow &server,
                                                  const QStringList &columns);
    // The server's canonical text of column, falling back on the column's aliases when the
    // column itself is null or empty.
    static QString effectiveCanon(const DivergenceRow &server, const QString &column);
    // The first of keys holding a value that is neither null, empty nor the text "null".
    static std::optional<QString> pickServerId(const DivergenceRow &row, const QStringList &keys);

    // What one entity's local rows gave against its server list.
    struct EntityScan
    {
        std::vector<DivergencePtr> divergences;
        qint64 localRows = 0;
        qint64 serverRows = 0;
        qint64 inSync = 0;
        std::optional<QString> capSuspicion;
    };
    // Reads the entity's local rows and classifies them against its server list, on the
    // database's worker; none when the table is missing or keeps no server ids. The queue and
    // archive keys are "entity type:local id".
    static std::optional<EntityScan> classifyEntity(SqlConnection &conn, const EntitySpec &entityRule,
                                                    const std::vector<DivergenceRow> &serverRows,
                                                    const QSet<QString> &queueKeys, const QSet<QString> &archiveKeys);

private:
    AppScope &m_scope;
    std::chrono::milliseconds m_pageLimit = pageLimit;
    std::function<DateTime()> m_clock = &DateTime::now;
};
