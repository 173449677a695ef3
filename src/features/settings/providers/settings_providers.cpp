/*
 * Holds the printer type and, through BoolNotifier, the auto-print and auto-sync flags, each
 * loaded from its preference key at construction. A printer type is stored by name and changes in
 * memory first, then in the store.
 */
#include "features/settings/providers/settings_providers.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"

#include <QDebug>

#include <array>
#include <exception>

namespace {

struct TypeName
{
    PrinterType type;
    const char16_t *name;
};

// Read in both directions, so a new printer type needs a row here or it would be saved as
// "bluetooth".
constexpr std::array<TypeName, 3> typeNames{{
    {PrinterType::bluetooth, u"bluetooth"},
    {PrinterType::usb, u"usb"},
    {PrinterType::network, u"network"},
}};

} // namespace

QString printerTypeName(PrinterType type)
{
    for (const TypeName &entry : typeNames)
        if (entry.type == type)
            return QString::fromUtf16(entry.name);
    return QStringLiteral("bluetooth");
}

PrinterType printerTypeFromName(const std::optional<QString> &name)
{
    if (name)
        for (const TypeName &entry : typeNames)
            if (*name == QStringView(entry.name))
                return entry.type;
    return PrinterType::bluetooth;
}

PrinterTypeNotifier::PrinterTypeNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    // If the read throws, m_value keeps the bluetooth it was declared with.
    try {
        m_value = printerTypeFromName(m_preferences.string(QString::fromLatin1(preferenceKey)));
    } catch (const std::exception &e) {
        qWarning().noquote() << "PrinterTypeNotifier: reading the printer type failed:" << e.what();
    }
}

void PrinterTypeNotifier::setType(PrinterType type)
{
    m_value = type;
    emit changed();
    // Readers already have the new type by now. A failed write is logged and swallowed, so the
    // choice holds until the program ends.
    try {
        m_preferences.setString(QString::fromLatin1(preferenceKey), printerTypeName(type));
    } catch (const std::exception &e) {
        qWarning().noquote() << "PrinterTypeNotifier: saving the printer type failed:" << e.what();
    }
}

SettingsProviders::SettingsProviders(AppScope &scope) : SettingsProviders(scope.preferences()) {}

SettingsProviders::SettingsProviders(Preferences &preferences) : m_printerType(preferences), m_autoPrint(preferences), m_autoSync(preferences)
{
}
