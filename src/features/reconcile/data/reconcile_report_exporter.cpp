/*
 * Turns the scan report and the recorded attempts into one indented JSON text, writes it to a
 * time-stamped file and offers that file for sharing. The helpers at the top each build one part
 * of the tree, from a single divergence up to the whole scan; buildJson() joins them with device,
 * tenant and totals. exportAndShare() calls it first, then writes, and shares only after the file
 * is complete. The ordered JSON type keeps the keys in the order they are inserted, so that order
 * is the layout of the file.
 */
#include "features/reconcile/data/reconcile_report_exporter.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/utils/canonical_text.h"
#include "core/utils/current_error.h"
#include "core/utils/device_info.h"
#include "core/utils/share_service.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

#include <stdexcept>

namespace {

using json = nlohmann::ordered_json;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Absent text becomes JSON null, which a reader can tell from an empty string.
json textOrNull(const std::optional<QString> &text)
{
    return text ? json(utf8(*text)) : json(nullptr);
}

std::string isoOf(const DateTime &at)
{
    return utf8(CanonicalText::isoUtc(at.micros()));
}

json serializeDivergence(const Divergence &d)
{
    // Starts as an explicit object so that a divergence without field differences gives {} and not
    // null; the maps and arrays further down do the same.
    json fields = json::object();
    // Keyed by column: a second difference for the same column would replace the first.
    for (const FieldDifference &difference : d.fieldDiff)
        fields[utf8(difference.column)] = json{{"local", utf8(difference.local)}, {"server", utf8(difference.server)}};
    return json{
        {"entity", utf8(d.entity)},
        {"id", utf8(d.id)},
        {"local_uuid", textOrNull(d.localUuid)},
        {"title", utf8(d.title())},
        {"subtitle", textOrNull(d.subtitle)},
        {"category", utf8(nameOf(d.category))},
        {"cause", utf8(nameOf(d.cause))},
        {"suggested_fix", utf8(nameOf(d.suggestedFix))},
        {"severity", utf8(nameOf(d.severity))},
        {"field_diff", std::move(fields)},
    };
}

json serializeReport(const DivergenceReport &report)
{
    const DivergenceSummary &s = report.summary;
    // Share of the compared rows, not of the row totals: 97 in sync and 3 diverging give 97.0.
    // With nothing compared the result is 100, which also avoids dividing by zero.
    const qint64 compared = s.inSyncCount + s.divergenceCount;
    json scan{
        {"generated_at", isoOf(s.generatedAt)},
        {"scan_duration_ms", qint64(s.scanDuration.count())},
        {"total_local_rows", s.totalLocalRows},
        {"total_server_rows", s.totalServerRows},
        {"in_sync_count", s.inSyncCount},
        {"divergence_count", s.divergenceCount},
        {"in_sync_percentage", compared == 0 ? 100.0 : double(s.inSyncCount) / double(compared) * 100.0},
        {"safe_auto_fixable", s.safeAutoFixable},
        {"partial", s.partial},
    };
    // The key exists only for a partial scan, and is null there if no reason was given.
    if (s.partial)
        scan["partial_reason"] = textOrNull(s.partialReason);
    json byCategory = json::object();
    for (const auto &[category, count] : s.byCategory)
        byCategory[utf8(nameOf(category))] = count;
    scan["by_category"] = std::move(byCategory);
    json byEntity = json::object();
    for (const auto &[entity, count] : s.byEntity)
        byEntity[utf8(entity)] = count;
    scan["by_entity"] = std::move(byEntity);
    json divergences = json::array();
    for (const DivergencePtr &d : report.divergences)
        divergences.push_back(serializeDivergence(*d));
    scan["divergences"] = std::move(divergences);
    return scan;
}

json serializeAttempt(const ReconcileAttempt &attempt)
{
    json items = json::array();
    for (const ReconcileResult &result : attempt.items) {
        json item{
            {"entity", utf8(result.divergence->entity)},
            {"id", utf8(result.divergence->id)},
            {"action", utf8(nameOf(result.divergence->suggestedFix))},
            {"outcome", utf8(nameOf(result.outcome))},
        };
        // A result without an error has no "error" key at all.
        if (result.error)
            item["error"] = utf8(*result.error);
        items.push_back(std::move(item));
    }
    return json{
        {"started_at", isoOf(attempt.startedAt)},
        {"duration_ms", qint64(attempt.duration.count())},
        {"trigger", utf8(attempt.trigger)},
        {"user_confirmed", attempt.userConfirmed},
        {"succeeded", attempt.succeeded},
        {"failed", attempt.failed},
        {"skipped", attempt.skipped},
        {"items", std::move(items)},
    };
}

} // namespace

ReconcileReportExporter::ReconcileReportExporter(AppScope &scope) : m_scope(scope) {}

// UTC keeps the names independent of the machine's time zone: 01:30:00 at UTC+3 ends in _223000,
// under the previous day's date.
QString ReconcileReportExporter::fileStamp(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMSecs(), Qt::UTC).toString(u"yyyyMMdd_HHmmss"_qs);
}

QString ReconcileReportExporter::buildJson(const ReconcileHistoryState &history, const DivergenceReport *report) const
{
    json top{{"schema_version", 1}, {"exported_at", isoOf(m_clock().toUtc())}};
    top["device"] = json{
        {"device_id", utf8(DeviceInfo::deviceId())},
        {"app_version", "1.0.0"},
        {"platform", "windows"},
        {"os_version", utf8(QSysInfo::productVersion())},
    };
    const AuthState &auth = m_scope.authNotifier().state();
    top["tenant"] = json{{"domain", textOrNull(auth.tenantDomain)}, {"authenticated", auth.token && auth.tenantDomain}};
    // report may be null; the file then has no "scan" key but still carries the attempts.
    if (report)
        top["scan"] = serializeReport(*report);
    json attempts = json::array();
    // Sums over the attempts in the given state only, so runs the history has already dropped are
    // not in them.
    qint64 succeeded = 0, failed = 0, skipped = 0;
    for (const ReconcileAttempt &attempt : history.attempts) {
        attempts.push_back(serializeAttempt(attempt));
        succeeded += attempt.succeeded;
        failed += attempt.failed;
        skipped += attempt.skipped;
    }
    top["reconcile_attempts"] = std::move(attempts);
    top["stats"] = json{
        {"attempts_count", qint64(history.attempts.size())},
        {"total_succeeded", succeeded},
        {"total_failed", failed},
        {"total_skipped", skipped},
    };
    return QString::fromStdString(top.dump(2, ' ', false, json::error_handler_t::replace));
}

QCoro::Task<QString> ReconcileReportExporter::exportAndShare(ReconcileHistoryState history,
                                                             std::shared_ptr<const DivergenceReport> report)
{
    // The text is complete before anything is suspended, so later changes to the app's state
    // cannot mix into it.
    const QByteArray text = buildJson(history, report.get()).toUtf8();
    const QString folder = QDir(m_scope.dataDir()).filePath(QString::fromLatin1(folderName));
    if (!QDir().mkpath(folder))
        throw std::runtime_error(("cannot create the folder " + folder).toStdString());
    const QString path = QDir(folder).filePath(u"reconcile_"_qs + fileStamp(m_clock()) + u".json"_qs);
    QSaveFile file(path);
    // The order matters: open, write every byte, then commit. QSaveFile writes to a temporary file
    // and puts it in place only on commit, so a failure at any step leaves no half-written report
    // under this name.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
    // The file is already in place here, so whatever the share throws must not keep the path from
    // the caller.
    try {
        ShareRequest request = ShareRequest::ofFile(path, u"application/json"_qs, QString::fromLatin1(shareSubject));
        // The stamp is taken anew: it may be a second past the file name's.
        request.text = u"تقرير التطابق والإصلاح — "_qs + fileStamp(m_clock());
        auto shared = m_scope.service<ShareService>().share(std::move(request));
        co_await shared;
    } catch (...) {
        qWarning().noquote() << "ReconcileReportExporter: share failed: " + currentError();
    }
    co_return path;
}
