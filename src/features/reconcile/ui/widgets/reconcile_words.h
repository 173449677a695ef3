#pragma once

#include <QString>

class QWidget;

// Every text of the reconciliation screen, its list and its sheet, in the language of the
// widget it is shown in: the Arabic of the pair in a right-to-left layout, the English otherwise.
// Counts and names are put in by the caller's arguments.
class ReconcileWords
{
public:
    explicit ReconcileWords(const QWidget *widget);
    explicit ReconcileWords(bool english) : m_english(english) {}

    bool isEnglish() const { return m_english; }
    QString pick(const QString &english, const QString &arabic) const { return m_english ? english : arabic; }

    // The screen.
    QString screenTitle() const;
    QString exportTooltip() const;
    QString rescanTooltip() const;
    QString emptyHint() const;
    QString startScan() const;
    QString scanning() const;
    QString scanFailed() const;
    QString retry() const;
    QString fixSafe(qint64 count) const;
    QString fixAll(qint64 count) const;
    QString manualLeft(qint64 count) const;
    QString preparing() const;

    // One fix's outcome.
    QString fixed() const;
    QString engineBusy() const;
    QString needsConfirm() const;
    QString manualOnly() const;
    QString unknownEntity() const;
    QString failed(const QString &error) const;

    // The two questions before a batch.
    QString safeTitle() const;
    QString safeMessage(qint64 count) const;
    QString proceed() const;
    QString cancel() const;
    QString allTitle() const;
    QString allMessage(qint64 count) const;
    QString allManualNote(qint64 count) const;
    QString allTreatment() const;
    QString allConfirm() const;

    // The batch's headline and its detail line.
    QString nothingFixed() const;
    QString claimWithoutResult() const;
    QString fullyInSync() const;
    QString fixedCount(qint64 count) const;
    QString detailLine(qint64 before, qint64 after, qint64 fixed, qint64 claimed, qint64 failedCount,
                       qint64 leftOver) const;

    // The report.
    QString reportSaved(const QString &fileName) const;
    QString exportFailed(const QString &error) const;

    // The summary header.
    QString matchRate() const;
    QString matchCounts(qint64 inSync, qint64 differing) const;
    QString protectTitle() const;
    QString protectText() const;
    QString partialNote(const QString &reason) const;
    QString localRows() const;
    QString serverRows() const;
    QString safeToFix() const;
    QString allChip() const;
    QString allEntities() const;

    // The card and the sheet.
    QString quickFix() const;
    QString causeRow() const;
    QString fixRow() const;
    QString severityRow() const;
    QString idRow() const;
    QString fieldDiffs() const;
    QString localTag() const;
    QString serverTag() const;
    QString emptyValue() const;
    QString manualNote() const;
    QString close() const;
    QString inSyncTitle() const;
    QString inSyncText() const;

private:
    bool m_english;
};
