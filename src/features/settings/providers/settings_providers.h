#pragma once

#include "features/settings/providers/print_settings_providers.h"

#include <QObject>
#include <QString>

#include <optional>

class AppScope;
class Preferences;

// How the shop's receipt printer is reached.
enum class PrinterType { bluetooth, usb, network };

// The name a printer type is stored under ("bluetooth", "usb", "network"), and back; a name that
// matches no type gives bluetooth.
QString printerTypeName(PrinterType type);
PrinterType printerTypeFromName(const std::optional<QString> &name);

// The printer type, kept under "printer_type"; bluetooth until something else is chosen.
class PrinterTypeNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *preferenceKey = "printer_type";

    explicit PrinterTypeNotifier(Preferences &preferences, QObject *parent = nullptr);

    PrinterType value() const { return m_value; }
    void setType(PrinterType type);

signals:
    void changed();

private:
    Preferences &m_preferences;
    PrinterType m_value = PrinterType::bluetooth;
};

// Whether a receipt prints by itself once a sale is placed, kept under "auto_print_after_sale"; off until
// turned on.
class AutoPrintNotifier : public BoolNotifier
{
public:
    static constexpr const char *preferenceKey = "auto_print_after_sale";

    explicit AutoPrintNotifier(Preferences &preferences, QObject *parent = nullptr)
        : BoolNotifier(preferences, QString::fromLatin1(preferenceKey), false, parent)
    {
    }
};

// Whether the settings page keeps the change poll running, kept under "auto_sync_enabled"; on
// until turned off. Only the settings switch reads it: start-up and sign-in start the poll
// whatever it holds.
class AutoSyncNotifier : public BoolNotifier
{
public:
    static constexpr const char *preferenceKey = "auto_sync_enabled";

    explicit AutoSyncNotifier(Preferences &preferences, QObject *parent = nullptr)
        : BoolNotifier(preferences, QString::fromLatin1(preferenceKey), true, parent)
    {
    }
};

// The application's printer and synchronisation settings. A scope service kept for the process
// (scope.service<SettingsProviders>()); each holder reads its key when it is made.
class SettingsProviders
{
public:
    explicit SettingsProviders(AppScope &scope);
    explicit SettingsProviders(Preferences &preferences);

    PrinterTypeNotifier &printerTypeProvider() { return m_printerType; }
    AutoPrintNotifier &autoPrintProvider() { return m_autoPrint; }
    AutoSyncNotifier &autoSyncProvider() { return m_autoSync; }

private:
    PrinterTypeNotifier m_printerType;
    AutoPrintNotifier m_autoPrint;
    AutoSyncNotifier m_autoSync;
};
