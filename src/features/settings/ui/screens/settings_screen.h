#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;
class DateTime;
class PendingSyncCount;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class SettingsProviders;
class VIconData;
class VSegmentedControl;

// The page of "/settings": the account and sign-out, the interface language and theme, the
// state of synchronisation with its actions, the low-stock threshold, the printer, and the
// about and support links; it leads to the print settings, the sync log, the reconciliation
// and, for the debug tenant, the sync debug page. Everything it shows comes from the scope's
// holders and follows them while the page is open; a change of language or theme builds the
// page again in the new one.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    // Where the pages it leads to open, pushed over this page.
    static inline const QString printSettingsPath = QStringLiteral("/settings/print");
    static inline const QString reconcilePath = QStringLiteral("/settings/reconcile");
    static inline const QString syncLogPath = QStringLiteral("/settings/sync-log");
    static inline const QString syncDebugPath = QStringLiteral("/settings/debug");
    // The first question of the change poll after automatic sync is turned on, in seconds.
    static constexpr int autoSyncIntervalSeconds = 60;

    explicit SettingsScreen(AppScope &scope, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    QWidget *printSettingsEntry() const { return m_printEntry; }
    QWidget *reconcileEntry() const { return m_reconcileEntry; }
    // Null while the signed-in tenant is not the debug tenant.
    QWidget *syncDebugEntry() const;

    // The debug entry's test: the domain, lower-cased, contains the word; an empty word (or no
    // domain) shows nobody the entry. A convenience of the build, not a permission.
    static bool isDebugTenant(const std::optional<QString> &domain, const QString &word);
    // "2026-03-05 09:07" and "14:05:09", in local time.
    static QString formatDateTime(const DateTime &time);
    static QString formatClock(const DateTime &time);

    // The sync actions the page's buttons run; their outcome is told in a snack bar while the
    // page is shown.
    QCoro::Task<void> retryFailed();
    QCoro::Task<void> clearFailed();

    static constexpr int maxFormWidth = 720;

protected:
    void changeEvent(QEvent *event) override;

private:
    QString tr2(const QString &english, const QString &arabic) const;
    void build();
    void scheduleRebuild();
    QWidget *accountSection();
    QWidget *languageSection();
    QWidget *themeSection();
    QWidget *syncSection();
    QWidget *printerSection();
    QWidget *aboutSection();
    QWidget *card(const QString &title, const QString &name, QVBoxLayout *&rows);
    // A row with a switch at its end, added to the card's rows; named `name`, its row name + "Row".
    QCheckBox *switchTile(QVBoxLayout *rows, const QString &name, VIconData icon, const QString &title,
                          const QString &line);
    void refreshAccount();
    void refreshLanguage();
    void refreshTheme();
    void refreshSync();
    void refreshPending();
    void refreshAutoSync();
    void refreshPrinter();
    void confirmClear();
    void moveAutoSync();
    void openLink(const QString &address);
    void push(const QString &path);

    AppScope &m_scope;
    SettingsProviders &m_settings;
    PendingSyncCount *m_pending;
    bool m_english = true;
    bool m_rebuildPending = false;
    QWidget *m_body = nullptr;
    QWidget *m_printEntry = nullptr;
    QWidget *m_reconcileEntry = nullptr;
    QWidget *m_debugEntry = nullptr;
    VSegmentedControl *m_language = nullptr;
    VSegmentedControl *m_theme = nullptr;
    QCheckBox *m_autoSync = nullptr;
    QCheckBox *m_autoPrint = nullptr;
    QComboBox *m_printerType = nullptr;
};
