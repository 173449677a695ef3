/*
 * Keeps the receipt's print settings in memory and mirrors each one to a preference key. Every
 * holder reads its key in its constructor; a change goes to the member first, then out through
 * changed(), then into the store, so slots that read value() see the new value before it is
 * written. Enums travel as names and the logo as base64 text. PrintSettingsProviders only builds
 * the holders with their keys and defaults.
 */
#include "features/settings/providers/print_settings_providers.h"

#include "core/app_scope.h"
#include "core/storage/preferences.h"

#include <QDebug>

#include <array>
#include <exception>
#include <utility>

namespace {

struct LanguageName
{
    ReceiptLanguage language;
    const char16_t *name;
};

// Both conversions below walk this table, so a language added to the enum needs a row here;
// without one it would be stored as "followApp". The names are what the store holds: after
// renaming one, a text saved earlier would load as followApp.
constexpr std::array<LanguageName, 3> languageNames{{
    {ReceiptLanguage::followApp, u"followApp"},
    {ReceiptLanguage::alwaysArabic, u"alwaysArabic"},
    {ReceiptLanguage::alwaysEnglish, u"alwaysEnglish"},
}};

// Standard base64 only: a stored text with anything else in it is no logo, not a guess.
std::optional<QByteArray> decodeLogo(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The abort flag makes the decoder fail on a foreign character instead of skipping it: "AQID"
    // gives the bytes 1, 2, 3, while "AQ ID" gives no logo.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // A character outside Latin-1 becomes '?' on the way, which the decoder refuses too.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

QString receiptLanguageName(ReceiptLanguage language)
{
    for (const LanguageName &entry : languageNames)
        if (entry.language == language)
            return QString::fromUtf16(entry.name);
    // Reached only by a value that has no row in the table.
    return QStringLiteral("followApp");
}

// The match is exact, case included: "alwaysArabic" is found, "AlwaysArabic" falls through to
// followApp, as does a missing name.
ReceiptLanguage receiptLanguageFromName(const std::optional<QString> &name)
{
    if (name)
        for (const LanguageName &entry : languageNames)
            if (*name == QStringView(entry.name))
                return entry.language;
    return ReceiptLanguage::followApp;
}

QString paperSizeName(ThermalPaperSize size)
{
    return size == ThermalPaperSize::mm80 ? QStringLiteral("mm80") : QStringLiteral("mm58");
}

ThermalPaperSize paperSizeFromName(const std::optional<QString> &name)
{
    // Only the exact text "mm80" gives the wide paper; a missing key needs no case of its own.
    return name && *name == u"mm80" ? ThermalPaperSize::mm80 : ThermalPaperSize::mm58;
}

StringNotifier::StringNotifier(Preferences &preferences, QString key, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_key(std::move(key))
{
    if (auto stored = m_preferences.string(m_key))
        m_value = *stored;
}

void StringNotifier::setValue(const QString &v)
{
    // The member must change before the signal, since slots call value(). The signal goes out for
    // an equal text too, and the write comes last, so an exception from the store reaches the
    // caller after readers already have the new text.
    m_value = v;
    emit changed();
    m_preferences.setString(m_key, v);
}

// `initial` stands when the key is absent or the read throws.
BoolNotifier::BoolNotifier(Preferences &preferences, QString key, bool initial, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_key(std::move(key)), m_value(initial)
{
    // A store that cannot be read shows the default; the page stays usable.
    try {
        if (auto stored = m_preferences.boolean(m_key))
            m_value = *stored;
    } catch (const std::exception &e) {
        qWarning().noquote() << "BoolNotifier: reading" << m_key << "failed:" << e.what();
    }
}

void BoolNotifier::toggle()
{
    m_value = !m_value;
    emit changed();
    // A failed write keeps the new value for this run.
    try {
        m_preferences.setBoolean(m_key, m_value);
    } catch (const std::exception &e) {
        qWarning().noquote() << "BoolNotifier: saving" << m_key << "failed:" << e.what();
    }
}

LogoNotifier::LogoNotifier(Preferences &preferences, QObject *parent) : QObject(parent), m_preferences(preferences)
{
    // Text that does not decode leaves m_value without a logo, and the key is not touched here.
    if (auto stored = m_preferences.string(QString::fromLatin1(preferenceKey)))
        m_value = decodeLogo(*stored);
}

void LogoNotifier::setLogo(const QByteArray &bytes)
{
    m_value = bytes;
    emit changed();
    // Base64 is plain ASCII, so the trip through Latin-1 loses nothing and decodeLogo gets the
    // same bytes back at the next start.
    m_preferences.setString(QString::fromLatin1(preferenceKey), QString::fromLatin1(bytes.toBase64()));
}

void LogoNotifier::removeLogo()
{
    m_value.reset();
    emit changed();
    m_preferences.remove(QString::fromLatin1(preferenceKey));
}

ReceiptLanguageNotifier::ReceiptLanguageNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    if (auto stored = m_preferences.string(QString::fromLatin1(preferenceKey)))
        m_value = receiptLanguageFromName(stored);
}

void ReceiptLanguageNotifier::setLanguage(ReceiptLanguage language)
{
    m_value = language;
    emit changed();
    m_preferences.setString(QString::fromLatin1(preferenceKey), receiptLanguageName(language));
}

PaperSizeNotifier::PaperSizeNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences)
{
    // The missing key goes straight in: paperSizeFromName turns it into mm58.
    m_value = paperSizeFromName(m_preferences.string(QString::fromLatin1(preferenceKey)));
}

void PaperSizeNotifier::setSize(ThermalPaperSize size)
{
    m_value = size;
    emit changed();
    m_preferences.setString(QString::fromLatin1(preferenceKey), paperSizeName(size));
}

PrintSettingsProviders::PrintSettingsProviders(AppScope &scope) : PrintSettingsProviders(scope.preferences()) {}

// Each key must stay as it is for saved settings to be found again. The six flags start on, so a
// fresh install shows every optional part of the receipt.
PrintSettingsProviders::PrintSettingsProviders(Preferences &preferences)
    : m_receiptHeader(preferences, QStringLiteral("print_receipt_header")),
      m_receiptFooter(preferences, QStringLiteral("print_receipt_footer")),
      m_taxRegNumber(preferences, QStringLiteral("print_tax_reg_number")),
      m_currencySymbol(preferences, QStringLiteral("print_currency_symbol")), m_logo(preferences),
      m_showLogo(preferences, QStringLiteral("print_show_logo"), true),
      m_showOrderNumber(preferences, QStringLiteral("print_show_order_number"), true),
      m_showDate(preferences, QStringLiteral("print_show_date"), true),
      m_showCustomerName(preferences, QStringLiteral("print_show_customer_name"), true),
      m_showTaxNumber(preferences, QStringLiteral("print_show_tax_number"), true),
      m_showPaymentDetails(preferences, QStringLiteral("print_show_payment_details"), true),
      m_receiptLanguage(preferences), m_paperSize(preferences)
{
}
