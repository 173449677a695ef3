#pragma once

#include <QCoroTask>
#include <QFileInfoList>
#include <QWidget>

#include <functional>
#include <optional>

class AppScope;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class VButton;
class VCard;
class VSpinner;
class VText;

// "Sync Debug", a developer's page (English only, whatever the interface language): the sync
// trace switch, local and server snapshots with their difference, the files of both on disk,
// their purge and their export through the share sheet.
class SyncDebugScreen : public QWidget
{
    Q_OBJECT

public:
    // Milliseconds since 1970, for a new debug device identifier.
    using Clock = std::function<qint64()>;

    // How many files of each kind the page names.
    static constexpr int shownFiles = 3;

    explicit SyncDebugScreen(AppScope &scope, QWidget *parent = nullptr, Clock clock = {});
    ~SyncDebugScreen() override;

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    std::optional<QString> status() const { return m_status; }
    const QFileInfoList &traceFiles() const { return m_traceFiles; }
    const QFileInfoList &snapshotFiles() const { return m_snapshotFiles; }

    QCheckBox *traceSwitch() const { return m_traceSwitch; }
    VCard *serverSnapshotRow() const { return m_serverSnapshot; }
    VCard *localSnapshotRow() const { return m_localSnapshot; }
    VCard *exportRow() const { return m_export; }
    VButton *purgeTraceButton() const { return m_purgeTrace; }
    VButton *purgeSnapshotsButton() const { return m_purgeSnapshots; }
    // The labels shown under each count, in order.
    QStringList traceLabels() const;
    QStringList snapshotLabels() const;

    void setTrace(bool enabled);
    // Each does nothing while a snapshot or an export runs.
    QCoro::Task<void> generateSnapshot(bool withServer);
    QCoro::Task<void> exportAll();
    void purgeTrace();
    void purgeSnapshots();

signals:
    // Every change of what the page shows.
    void changed();

private:
    void load();
    void render();
    void setStatus(const QString &text);
    void setBusy(bool busy);
    VCard *actionRow(const QString &name, const QString &title, const QString &subtitle, QWidget *end,
                     std::function<void()> onTap);
    // The folder line of a card: the count, the files under it and the purge button.
    void fileLines(QWidget *card, QVBoxLayout *lines, const QString &name, const QString &purgeLabel, VText *&count,
                   QVBoxLayout *&list, VButton *&purge);
    void fillFileList(QVBoxLayout *list, const QFileInfoList &files, const QString &none, const char *name);

    AppScope &m_scope;
    Clock m_clock;
    bool m_loading = true;
    bool m_traceEnabled = false;
    bool m_busy = false;
    std::optional<QString> m_status;
    QFileInfoList m_traceFiles;
    QFileInfoList m_snapshotFiles;

    QWidget *m_progress;
    QWidget *m_page;
    QCheckBox *m_traceSwitch;
    VText *m_traceCount;
    QVBoxLayout *m_traceList;
    VButton *m_purgeTrace;
    VCard *m_serverSnapshot;
    VSpinner *m_spinner;
    QWidget *m_arrow;
    VCard *m_localSnapshot;
    VText *m_snapshotCount;
    QVBoxLayout *m_snapshotList;
    VButton *m_purgeSnapshots;
    VCard *m_export;
    QWidget *m_statusBox;
    VText *m_statusText;
};
