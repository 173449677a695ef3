#pragma once

#include "core/db/sql_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <span>
#include <utility>
#include <vector>

// The row-level pieces of a sync snapshot: which tables are fingerprinted, a row's fingerprint,
// one side's fingerprints of an entity and the difference of two sides.
namespace SnapshotRows {

struct Entity
{
    // The name the unified pull and the files use.
    const char *key;
    const char *table;
    // Hashed in this order, those the table has and that name no other record.
    std::vector<const char *> columns;
};

// In the order every step walks them and every file lists them.
const std::vector<Entity> &entities();

// A column that names another record: its ids differ between the device and the server, so it
// is never hashed or compared.
bool isForeignKeyColumn(const QString &name);

// The first 16 hexadecimal characters of the SHA-256 of the canonical texts joined with "|".
QString hashOf(const QStringList &canonicalTexts);
// A local row's values of `columns`, in order, or a server item's members of the same names.
QString localRowHash(std::span<const SqlValue> values, const QStringList &columns);
QString serverItemHash(const nlohmann::ordered_json &item, const QStringList &columns);
// The key a server item is known by: its "id", or its "server_id" when "id" is missing or null.
QString serverItemKey(const nlohmann::ordered_json &item);

// One side's fingerprints of one entity, in row order; a later row of a key replaces the
// earlier one's hash in its place.
struct Digest
{
    std::vector<std::pair<QString, QString>> rows;
    QHash<QString, qsizetype> index;
    std::optional<QString> error;

    qint64 count() const { return qint64(rows.size()); }
    void put(const QString &key, const QString &hash);
    // Adds a row without looking its key up; finish() must follow the last one.
    void append(QString key, QString hash) { rows.emplace_back(std::move(key), std::move(hash)); }
    // Indexes the appended rows at once, a repeated key keeping its first place and its last hash.
    void finish();
    const QString *hashOf(const QString &key) const;
};

struct Diff
{
    qint64 localCount = 0;
    qint64 serverCount = 0;
    QStringList onlyLocal;
    QStringList onlyServer;
    QStringList hashMismatch;
    std::optional<QString> localError;
    std::optional<QString> serverError;
    nlohmann::ordered_json samples = nlohmann::ordered_json::array();

    bool hasDrift() const { return !onlyLocal.isEmpty() || !onlyServer.isEmpty() || !hashMismatch.isEmpty(); }
};

// The keys on one side only and those on both with another hash; samples are left to the caller.
Diff diffOf(const Digest &local, const Digest &server);

// A row as a sample shows it: every member but "id" (a server item's "id" standing in for its
// missing "server_id"), by name, each as its canonical text; null for no row.
nlohmann::ordered_json summaryOf(const nlohmann::ordered_json *row, bool fromServer);
// The members whose canonical texts differ, foreign keys left out, each with "local" and
// "server"; empty when either row is missing.
nlohmann::ordered_json fieldDiffOf(const nlohmann::ordered_json *local, const nlohmann::ordered_json *server);

} // namespace SnapshotRows
