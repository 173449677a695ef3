#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

class AppDatabase;
class SqlConnection;

// Stores the id the server gave a record that a queued creation made.
// The server id was found but could not be stored.
class ServerIdWriteBackException : public std::runtime_error
{
public:
    explicit ServerIdWriteBackException(const QString &what) : std::runtime_error(what.toStdString()) {}
};

class ServerIdWriteBack
{
public:
    // Longest reply text kept in logs, traces and error texts.
    static constexpr int previewLimit = 800;

    // Finds the server id in the reply body and writes it (and, for a few documents, their
    // number and status) into the record's row. Throws ServerIdExtractionException, before
    // writing anything, when the body is not an object or holds no id; the first id member
    // present decides, and one that serverIdText refuses counts as no id. A failed write is logged
    // and throws ServerIdWriteBackException, so the caller keeps the change to send again.
    static QCoro::Task<void> updateLocalServerId(AppDatabase &db, QString entityType, QString localId,
                                                 nlohmann::ordered_json body);
    // The two halves of the above, for a caller that settles the push in its own transaction.
    // The server id the body names; throws ServerIdExtractionException when it names none.
    static QString extractServerId(const QString &entityType, const QString &localId,
                                   const nlohmann::ordered_json &body);
    // Writes the id inside the caller's transaction. When another row of the table already
    // holds that id, the two rows are one record and are merged first. Returns the local id of
    // the row that stands for the record afterwards. A failed write is logged and throws
    // ServerIdWriteBackException; the caller rolls its transaction back.
    static QString storeServerId(SqlConnection &c, const QString &entityType, const QString &localId,
                                 const QString &serverId, const nlohmann::ordered_json &body);
    // The server id of a created return (entity types "sales_return" and "purchase_return"):
    // the "id" of the object under the kind's own name ("sales_return" / "purchase_return"), else
    // of the object under "data"; only when neither is an object, the reply's own "id". None when
    // the member read has no id that serverIdText takes, and for every other entity type. The
    // one reader of both roads a return's create takes: the repository's direct post calls it
    // with the reply body, the push engine's queued post reads through extractServerId, which
    // uses it for these two types.
    // A reply that names no id settles no creation, a return's no more than any other: marked
    // synced without a server id, it could not be approved until a pull claimed it. Its change
    // stays queued under its key, and the server's replay of that key names the record.
    static std::optional<QString> returnServerId(const QString &entityType, const nlohmann::ordered_json &body);
    // The log line of a stored id, once its transaction has committed.
    static void logSaved(const QString &entityType, const QString &localId, const QString &serverId);
    // A value the server gave as a record's id, as the text we store and put in paths: a
    // positive integer that fits a signed 64-bit integer exactly, or a text of 1 to maxServerIdLength letters, digits,
    // "-" and "_". Anything else (a fraction, 0, a negative number, a huge number rounded, true,
    // an object, "", a text with "/" or spaces) is no id.
    static std::optional<QString> serverIdText(const nlohmann::ordered_json &value);
    static constexpr int maxServerIdLength = 128;
    // The body as text, cut after previewLimit characters with "…[truncated]"; nothing for a
    // null body or a null text, and nothing when the body cannot be encoded.
    static std::optional<QString> previewResponse(const nlohmann::ordered_json &body);
    static std::optional<QString> previewResponse(const QString &text);
    // The table name when it is one of the tables that safe deletion works on, else nothing;
    // the callers announce it as changed after a raw write.
    static std::optional<QString> driftTableFor(const QString &tableName);
};
