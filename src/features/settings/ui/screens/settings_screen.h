#pragma once

#include <QWidget>

class AppScope;
class VCard;

// The page of "/settings". For now it holds the way to the print settings; the rest of the
// application's settings join it here.
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    // Where the print settings open, pushed over this page.
    static inline const QString printSettingsPath = QStringLiteral("/settings/print");
    // Where the reconciliation of the device with the server opens.
    static inline const QString reconcilePath = QStringLiteral("/settings/reconcile");

    explicit SettingsScreen(AppScope &scope, QWidget *parent = nullptr);

    VCard *printSettingsEntry() const { return m_printEntry; }
    VCard *reconcileEntry() const { return m_reconcileEntry; }

    static constexpr int maxFormWidth = 720;

private:
    void openPrintSettings();
    VCard *buildReconcileEntry(QWidget *form);

    VCard *m_printEntry = nullptr;
    VCard *m_reconcileEntry = nullptr;
};
