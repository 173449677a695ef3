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

    explicit SettingsScreen(AppScope &scope, QWidget *parent = nullptr);

    VCard *printSettingsEntry() const { return m_printEntry; }

    static constexpr int maxFormWidth = 720;

private:
    void openPrintSettings();

    VCard *m_printEntry = nullptr;
};
