/*
 * Checks how a scan and the repair attempts become a JSON report, and how that report is saved and
 * shared. Small builders supply a fixed scan and attempt, and ReportScope pins the device id and
 * the clock, so the text can be compared with a golden string. Other tests parse the JSON and look
 * at single keys, or follow the file from disk to a fake share host. The history test feeds its
 * kept attempts through the same exporter, which ties the limit on attempts to the totals in the
 * report.
 */
#include "features/reconcile/data/reconcile_history.h"
#include "features/reconcile/data/reconcile_report_exporter.h"

#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/storage/preferences.h"
#include "core/utils/device_info.h"
#include "core/utils/share_service.h"
#include "fake_share_host.h"
#include "test_scope.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

namespace {

using json = nlohmann::ordered_json;

// 2026-03-04 05:06:07.089 UTC
const DateTime exportedAt = DateTime::fromMSecs(1772600767089, true);

// A row only the server has: with no local uuid and no field differences, the golden text shows
// null and an empty object for them. The server row is set here but does not appear in the export.
DivergencePtr sugar()
{
    auto d = std::make_shared<Divergence>();
    d->entity = u"products"_qs;
    d->id = u"3"_qs;
    d->givenTitle = u"سكر"_qs;
    d->subtitle = u"كود: S-3"_qs;
    d->category = DivergenceCategory::onlyServer;
    d->cause = DivergenceCause::missingFromPull;
    d->suggestedFix = DivergenceFixAction::pullFromServer;
    d->severity = DivergenceSeverity::safe;
    d->serverRow = json{{"id", 3}};
    return d;
}

// A row changed on both sides. The quotes in the title exercise JSON escaping, and the unset
// subtitle must come out as null instead of being left out.
DivergencePtr coffee()
{
    auto d = std::make_shared<Divergence>();
    d->entity = u"products"_qs;
    d->id = u"2"_qs;
    d->localUuid = u"p-coffee"_qs;
    d->givenTitle = u"Coffee \"dark\""_qs;
    d->category = DivergenceCategory::modifiedDiffers;
    d->cause = DivergenceCause::concurrentEdit;
    d->suggestedFix = DivergenceFixAction::overwriteFromServer;
    d->severity = DivergenceSeverity::needsConfirm;
    // The order is field, local value, server value: 18.5 is the local price and 20 the server's.
    d->fieldDiff = {{u"selling_price"_qs, u"18.5"_qs, u"20"_qs}};
    return d;
}

// The summary is filled by hand and does not match the list: it counts one divergence while two
// are attached, and no safe one although sugar is safe. The golden text repeats these numbers, so
// the exporter must copy the summary and not count again.
DivergenceReport twoDivergences(bool partial, std::optional<QString> reason)
{
    DivergenceReport report;
    DivergenceSummary &s = report.summary;
    // Carries 123 microseconds, so the export needs six decimals (05:05:00.000123Z). The attempt's
    // start falls on a whole millisecond and is written with three.
    s.generatedAt = DateTime::fromMicros(1772600700000123, false);
    s.scanDuration = std::chrono::milliseconds(1534);
    s.totalLocalRows = 4;
    s.totalServerRows = 5;
    s.inSyncCount = 3;
    s.divergenceCount = 1;
    // Categories with a count of 0 are included too, and the golden text expects them in this
    // order.
    for (DivergenceCategory category : allDivergenceCategories)
        s.byCategory.emplace_back(category, category == DivergenceCategory::modifiedDiffers ? 1 : 0);
    s.byEntity = {{u"products"_qs, 1}};
    s.safeAutoFixable = 0;
    s.partial = partial;
    s.partialReason = std::move(reason);
    // Tests pick these by position: index 0 is coffee, index 1 is sugar.
    report.divergences = {coffee(), sugar()};
    return report;
}

// Derives the succeeded and failed counts from the items. Other outcomes are in neither count, so
// the skipped number has to be passed in.
ReconcileAttempt attemptOf(const std::vector<ReconcileResult> &items, int skipped = 0)
{
    ReconcileAttempt attempt;
    attempt.startedAt = DateTime::fromMSecs(1772600710000, false);
    attempt.duration = std::chrono::milliseconds(2500);
    attempt.trigger = u"applyConfirmed"_qs;
    attempt.userConfirmed = true;
    attempt.items = items;
    for (const ReconcileResult &r : items) {
        // Each comparison adds 0 or 1 to its counter.
        attempt.succeeded += r.outcome == ReconcileOutcome::success;
        attempt.failed += r.outcome == ReconcileOutcome::failed;
    }
    attempt.skipped = skipped;
    return attempt;
}

// Compared as text, so key order, indentation and number format all matter. The percentage is 3 in
// sync out of 3 + 1, written 75.0 and not 75. An item without an error has no error key, whereas
// an unset subtitle or local uuid is written as null.
const char *golden = R"({
  "schema_version": 1,
  "exported_at": "2026-03-04T05:06:07.089Z",
  "device": {
    "device_id": "7f0c7a4e-5d0b-4a55-9a11-0c2f1c9e2b10",
    "app_version": "1.0.0",
    "platform": "windows",
    "os_version": "OS"
  },
  "tenant": {
    "domain": null,
    "authenticated": false
  },
  "scan": {
    "generated_at": "2026-03-04T05:05:00.000123Z",
    "scan_duration_ms": 1534,
    "total_local_rows": 4,
    "total_server_rows": 5,
    "in_sync_count": 3,
    "divergence_count": 1,
    "in_sync_percentage": 75.0,
    "safe_auto_fixable": 0,
    "partial": true,
    "partial_reason": "products: HTTP 500",
    "by_category": {
      "onlyLocal": 0,
      "onlyServer": 0,
      "modifiedDiffers": 1,
      "duplicateLocal": 0,
      "unsyncedLocal": 0
    },
    "by_entity": {
      "products": 1
    },
    "divergences": [
      {
        "entity": "products",
        "id": "2",
        "local_uuid": "p-coffee",
        "title": "Coffee \"dark\"",
        "subtitle": null,
        "category": "modifiedDiffers",
        "cause": "concurrentEdit",
        "suggested_fix": "overwriteFromServer",
        "severity": "needsConfirm",
        "field_diff": {
          "selling_price": {
            "local": "18.5",
            "server": "20"
          }
        }
      },
      {
        "entity": "products",
        "id": "3",
        "local_uuid": null,
        "title": "سكر",
        "subtitle": "كود: S-3",
        "category": "onlyServer",
        "cause": "missingFromPull",
        "suggested_fix": "pullFromServer",
        "severity": "safe",
        "field_diff": {}
      }
    ]
  },
  "reconcile_attempts": [
    {
      "started_at": "2026-03-04T05:05:10.000Z",
      "duration_ms": 2500,
      "trigger": "applyConfirmed",
      "user_confirmed": true,
      "succeeded": 1,
      "failed": 1,
      "skipped": 1,
      "items": [
        {
          "entity": "products",
          "id": "3",
          "action": "pullFromServer",
          "outcome": "success"
        },
        {
          "entity": "products",
          "id": "2",
          "action": "overwriteFromServer",
          "outcome": "failed",
          "error": "overwrite failed: HTTP 500"
        }
      ]
    }
  ],
  "stats": {
    "attempts_count": 1,
    "total_succeeded": 1,
    "total_failed": 1,
    "total_skipped": 1
  }
})";

// An app scope whose exporter gives repeatable output. The exporter reference is taken from scope,
// so scope must stay declared before it.
struct ReportScope
{
    TestScope scope;
    ReconcileReportExporter &exporter = scope.appScope().service<ReconcileReportExporter>();

    ReportScope()
    {
        // The id has to be in the preferences before DeviceInfo::init is given them; the golden
        // text expects exactly this one.
        scope.preferences().setString(QString::fromLatin1(DeviceInfo::preferenceKey),
                                      u"7f0c7a4e-5d0b-4a55-9a11-0c2f1c9e2b10"_qs);
        DeviceInfo::init(scope.preferences());
        // Fixes the time used for exported_at and for the file name.
        exporter.setClock([] { return exportedAt; });
    }
    // The operating system's version is the machine's own.
    static QString withoutOs(QString text)
    {
        // Matches up to the next quote, so only the value of this key is replaced and the rest of
        // the text is compared as written.
        static const QRegularExpression os(u"\"os_version\": \"[^\"]*\""_qs);
        return text.replace(os, u"\"os_version\": \"OS\""_qs);
    }
};

TEST(ReconcileReport, TheJsonHoldsTheScanAndTheAttemptsInKeyOrder)
{
    ReportScope report;
    const DivergenceReport scan = twoDivergences(true, u"products: HTTP 500"_qs);
    ReconcileHistoryState history;
    // The attempt lists sugar first and coffee second, the reverse of the scan, so the golden text
    // also shows that items keep the attempt's own order.
    history.attempts.push_back(attemptOf({{scan.divergences[1], ReconcileOutcome::success, std::nullopt},
                                          {scan.divergences[0], ReconcileOutcome::failed, u"overwrite failed: HTTP 500"_qs}},
                                         1));
    const QString text = report.exporter.buildJson(history, &scan);
    EXPECT_EQ(ReportScope::withoutOs(text).toStdString(), golden);
    // The version was masked for the comparison above, so its real value is checked here.
    EXPECT_TRUE(text.contains(u"\"os_version\": \""_qs + QSysInfo::productVersion() + u'"'));
}

// Three cases for the reason: no key when the scan is complete, null when it is partial without a
// reason, and the text when there is one. The percentage is in sync / (in sync + divergences): 3
// of 4 gives 75, 1 of 4 gives 25, and 0 of 0 counts as 100.
TEST(ReconcileReport, PartialReasonAndPercentageFollowTheSummary)
{
    ReportScope report;
    struct Case
    {
        bool partial;
        std::optional<QString> reason;
        qint64 inSync, divergences;
        json expectedReason; // discarded when the key must be absent
        // Needed next to expectedReason because null is a real expected value in the second row
        // and cannot also stand for an absent key.
        bool reasonKey;
        double percentage;
    };
    const std::vector<Case> cases{
        {false, std::nullopt, 3, 1, nullptr, false, 75.0},
        {true, std::nullopt, 0, 0, nullptr, true, 100.0},
        {true, u"brands: HTTP 429"_qs, 1, 3, "brands: HTTP 429", true, 25.0},
    };
    for (const Case &c : cases) {
        DivergenceReport scan = twoDivergences(c.partial, c.reason);
        scan.summary.inSyncCount = c.inSync;
        scan.summary.divergenceCount = c.divergences;
        const json body = json::parse(report.exporter.buildJson({}, &scan).toStdString());
        const json &s = body["scan"];
        EXPECT_EQ(s.contains("partial_reason"), c.reasonKey);
        // The body is const, and reading an absent key with [] is not allowed on a const json
        // value, so the first row must not get here.
        if (c.reasonKey) {
            EXPECT_EQ(s["partial_reason"], c.expectedReason);
        }
        EXPECT_DOUBLE_EQ(s["in_sync_percentage"].get<double>(), c.percentage);
        // A whole number such as 100 must still be written with a decimal part; as a bare 100 it
        // would parse as an integer and fail here.
        EXPECT_TRUE(s["in_sync_percentage"].is_number_float());
    }
    // No scan: no key; no attempts: an empty list and zeros.
    const json empty = json::parse(report.exporter.buildJson({}, nullptr).toStdString());
    EXPECT_FALSE(empty.contains("scan"));
    EXPECT_EQ(empty["reconcile_attempts"], json::array());
    EXPECT_EQ(empty["stats"],
              (json{{"attempts_count", 0}, {"total_succeeded", 0}, {"total_failed", 0}, {"total_skipped", 0}}));
}

// The counterpart of the golden text, where nobody is signed in and the domain is null. The domain
// keeps its port.
TEST(ReconcileReport, ASignedInTenantIsNamed)
{
    ReportScope report;
    await(report.scope.appScope().authNotifier().setAuth(u"demo.localhost:1"_qs, u"token"_qs));
    const json body = json::parse(report.exporter.buildJson({}, nullptr).toStdString());
    EXPECT_EQ(body["tenant"], (json{{"domain", "demo.localhost:1"}, {"authenticated", true}}));
}

// Records one attempt more than the limit and shows that the oldest one gives way.
TEST(ReconcileHistory, TheNewestTwentyFiveAttemptsAreKept)
{
    TestScope scope;
    ReconcileHistoryNotifier history(scope.appScope());
    int changes = 0;
    QObject::connect(&history, &ReconcileHistoryNotifier::changed, [&] { ++changes; });
    for (int i = 1; i <= 26; ++i) {
        ReconcileAttempt attempt;
        // Numbers the attempts from 1 to 26 through the skipped count, so the ones kept can be
        // recognised and summed.
        attempt.skipped = i;
        history.recordAttempt(attempt);
    }
    // Every recorded attempt signals once, including the 26th, which also pushes the first one
    // out.
    EXPECT_EQ(changes, 26);
    ASSERT_EQ(history.state().attempts.size(), 25u);
    EXPECT_EQ(history.state().attempts.front().skipped, 2);
    EXPECT_EQ(history.state().attempts.back().skipped, 26);
    ReportScope report;
    const json body = json::parse(report.exporter.buildJson(history.state(), nullptr).toStdString());
    // The totals cover only the attempts still kept: 25 numbers averaging 14 make 350, whereas all
    // 26 would give 351.
    EXPECT_EQ(body["stats"]["attempts_count"], 25);
    EXPECT_EQ(body["stats"]["total_skipped"], 350); // 2 + … + 26
}

// Saving comes before sharing, so a refused share must not cost the user the file.
TEST(ReconcileReport, TheExportIsWrittenThenOfferedAndSavedEvenWhenTheShareFails)
{
    ReportScope report;
    auto host = std::make_shared<FakeShareHost>();
    report.scope.appScope().service<ShareService>().setHost(host);
    auto scan = std::make_shared<const DivergenceReport>(twoDivergences(false, std::nullopt));
    const QString path = await(report.exporter.exportAndShare({}, scan));
    // The name is the fixed clock in UTC down to the second: 05:06:07.089 becomes 050607.
    EXPECT_EQ(QFileInfo(path).fileName(), u"reconcile_20260304_050607.json"_qs);
    EXPECT_EQ(QFileInfo(path).dir().dirName(), u"reconcile_reports"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Building the text a second time gives the same bytes because the clock is pinned; with a
    // running clock exported_at would differ.
    EXPECT_EQ(written, report.exporter.buildJson({}, scan.get()).toUtf8());
    // The file must start directly with the JSON, without a UTF-8 byte order mark.
    EXPECT_FALSE(written.startsWith("\xEF\xBB\xBF"));
    ASSERT_EQ(host->shared.size(), 1u);
    EXPECT_EQ(host->shared[0].path, path);
    EXPECT_EQ(host->shared[0].subject, u"Veltano reconciliation report"_qs);
    EXPECT_EQ(host->shared[0].text, u"تقرير التطابق والإصلاح — 20260304_050607"_qs);

    // From here on the host refuses to share. The export must still return the path of a file that
    // exists, and not throw.
    host->failure = u"no share sheet"_qs;
    const QString again = await(report.exporter.exportAndShare({}, nullptr));
    EXPECT_TRUE(QFile::exists(again));
}

// A failed save, unlike a failed share, must reach the caller as an exception.
TEST(ReconcileReport, AnUnwritableFolderFailsTheExport)
{
    ReportScope report;
    // A file where the folder should be.
    QFile blocker(QDir(report.scope.dataDir()).filePath(u"reconcile_reports"_qs));
    // Opening for writing creates the file, which takes the folder's name and so prevents the
    // folder from being made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Written as try and catch, not as a plain throw check, because the message is examined too.
    try {
        await(report.exporter.exportAndShare({}, nullptr));
        ADD_FAILURE() << "the export claimed to be saved";
    } catch (const std::exception &error) {
        // The message has to name the folder, so the user can tell which path could not be
        // written.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"reconcile_reports"_qs)) << error.what();
    }
}

} // namespace
