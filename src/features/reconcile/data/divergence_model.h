#pragma once

#include "core/db/date_time.h"
#include "core/db/sql_row.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The words the reconciliation shares: what kind of difference a row shows, what most likely
// caused it, what would fix it and how much that fix may be trusted. Values travel by name
// (the report and the history write the name), never by index.

enum class DivergenceCategory { onlyLocal, onlyServer, modifiedDiffers, duplicateLocal, unsyncedLocal };
enum class DivergenceCause {
    pendingPush,
    missingFromPull,
    serverDeletedMissedLocally,
    orphanClaimDuplicate,
    pushResponseMissingServerId,
    concurrentEdit,
    fkNeverResolved,
    unknown,
};
enum class DivergenceFixAction {
    pullFromServer,
    pushToServer,
    mergeDuplicates,
    overwriteFromServer,
    deleteLocalOrphan,
    rollbackRejected,
    manual,
};
enum class DivergenceSeverity { safe, needsConfirm, manual };
enum class ReconcileOutcome {
    success,
    skippedEngineBusy,
    skippedNeedsConfirm,
    skippedManualOnly,
    skippedUnknownEntity,
    failed,
};

inline constexpr std::array allDivergenceCategories{
    DivergenceCategory::onlyLocal,      DivergenceCategory::onlyServer,    DivergenceCategory::modifiedDiffers,
    DivergenceCategory::duplicateLocal, DivergenceCategory::unsyncedLocal,
};

// The value's own name ("onlyLocal", "pendingPush", ...).
QString nameOf(DivergenceCategory value);
QString nameOf(DivergenceCause value);
QString nameOf(DivergenceFixAction value);
QString nameOf(DivergenceSeverity value);
QString nameOf(ReconcileOutcome value);

// A row as the rules read it: a local row (column names to values) or a server row (its keys).
using DivergenceRow = nlohmann::ordered_json;

// A row as the title rules read it, without copying it: a server row as received or a local row
// as its table gave it. An exported report titles hundreds of thousands of rows.
class TitleRow
{
public:
    TitleRow(const DivergenceRow &row) : m_json(&row) {}
    TitleRow(const SqlRow &row) : m_local(&row) {}

    // The field's text as a title shows it; empty when the row lacks it or holds null. A local
    // value reads as the same value received from the server would.
    QString text(const char *key) const;
    // The same text, after into.
    void appendTo(QString &into, const char *key) const;

private:
    const DivergenceRow *m_json = nullptr;
    const SqlRow *m_local = nullptr;
};

// One compared column whose canonical texts differ.
struct FieldDifference
{
    QString column;
    QString local;
    QString server;
    bool operator==(const FieldDifference &) const = default;
};

// Made by the scanner only and never changed afterwards; results, history and report share it.
struct Divergence
{
    QString entity;
    // The server id of the pair; the local id of an unsent row; for a rejected row its server id
    // when it has one, else its local id.
    QString id;
    std::optional<QString> localUuid;
    // A name given by whoever made the divergence by hand; a scan leaves it empty and keeps the
    // row instead.
    QString givenTitle;
    std::optional<QString> subtitle;
    DivergenceCategory category = DivergenceCategory::onlyLocal;
    DivergenceCause cause = DivergenceCause::unknown;
    DivergenceFixAction suggestedFix = DivergenceFixAction::manual;
    DivergenceSeverity severity = DivergenceSeverity::manual;
    // In the order of the entity's compared columns; empty but for modifiedDiffers.
    std::vector<FieldDifference> fieldDiff;
    // The server's row as received, for onlyServer and modifiedDiffers.
    std::optional<DivergenceRow> serverRow;
    // The local row the scan classified, as its table gave it, for every kind but onlyServer and
    // the rejected rows.
    std::optional<SqlRow> localRow;

    // The record's name on the cards and in the report: the given name, else the entity's title
    // rule over the local row (the server's when there is none), else the id. Made when asked, not
    // by the scan: a scan finds hundreds of thousands of differences and a screen shows a dozen.
    QString title() const;

    // "Divergence(<entity> <id> <category> <fix>)", for log lines.
    QString text() const;
};
using DivergencePtr = std::shared_ptr<const Divergence>;

struct DivergenceSummary
{
    DateTime generatedAt;
    std::chrono::milliseconds scanDuration{0};
    qint64 totalLocalRows = 0;
    qint64 totalServerRows = 0;
    qint64 inSyncCount = 0;
    qint64 divergenceCount = 0;
    // All five categories in their order, zero when none.
    std::vector<std::pair<DivergenceCategory, qint64>> byCategory;
    // Only entities with a divergence, in order of their first divergence.
    std::vector<std::pair<QString, qint64>> byEntity;
    qint64 safeAutoFixable = 0;
    bool partial = false;
    std::optional<QString> partialReason;

    qint64 countOf(DivergenceCategory category) const;
    qint64 countOf(const QString &entity) const;
};

struct DivergenceReport
{
    DivergenceSummary summary;
    // Manual first, then needsConfirm, then safe; each by entity key.
    std::vector<DivergencePtr> divergences;
};

struct ReconcileResult
{
    DivergencePtr divergence;
    ReconcileOutcome outcome = ReconcileOutcome::success;
    std::optional<QString> error;
};

struct ReconcileProgress
{
    int step = 0;
    int total = 0;
    // Arabic, naming the step just finished.
    QString label;
};

struct ReconcileBatchResult
{
    std::vector<ReconcileResult> results;
    int succeeded = 0;
    int failed = 0;
};

// How the scan reads one of the fifteen entities.
struct EntitySpec
{
    QString entity; // also the local table
    QString table;
    QStringList fields;
    QStringList serverIdKeys;
    std::function<QString(const TitleRow &)> title;
    // None for entities without a subtitle; for the others it may still give none for a row.
    std::function<std::optional<QString>(const TitleRow &)> subtitle;
};

// The server's old paginated list of an entity, relative to the tenant API.
struct LegacyEndpoint
{
    QString path;
    QStringList listKeys;
};

// The fifteen entities in the order the scan visits them.
const std::vector<EntitySpec> &entitySpecs();
// The rule of the entity, or null.
const EntitySpec *entitySpecOf(const QString &entity);
// The list endpoint of entity, or none.
std::optional<LegacyEndpoint> legacyEndpointOf(const QString &entity);
// The singular entity type the queue and archive write for entity ("contacts" gives "contact");
// an entity without one keeps its own key.
QString queueEntityType(const QString &entity);
// The queue key of a local row: entity type, ":", local id.
QString queueKey(const QString &entity, const QString &localId);
// The entity type that names a document of entity to the pull service ("orders" gives
// "order"; other keys lose a last "s").
QString entityPluralToSingular(const QString &entity);
// Arabic labels of an entity, the same in both interface languages; unknown keys unchanged.
QString entityCardLabel(const QString &entity);
QString entityBarLabel(const QString &entity);
// The name of a row: its "name", or the Arabic (else English) entry of a name stored as a JSON
// locale object.
QString localizedName(const TitleRow &row);
