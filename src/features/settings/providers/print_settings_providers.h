#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class AppScope;
class Preferences;

// The direction a receipt runs in: the interface's, or always right to left, or always left to
// right. The captions follow the interface language whatever this says.
enum class ReceiptLanguage { followApp, alwaysArabic, alwaysEnglish };
// The thermal printer's paper width.
enum class ThermalPaperSize { mm58, mm80 };

// The name a value is stored under ("followApp", "mm80"), and back; a name that matches no value
// gives followApp and mm58.
QString receiptLanguageName(ReceiptLanguage language);
ReceiptLanguage receiptLanguageFromName(const std::optional<QString> &name);
QString paperSizeName(ThermalPaperSize size);
ThermalPaperSize paperSizeFromName(const std::optional<QString> &name);

// One text of the receipt kept under one preference key; empty until something is stored.
class StringNotifier : public QObject
{
    Q_OBJECT
public:
    StringNotifier(Preferences &preferences, QString key, QObject *parent = nullptr);

    QString value() const { return m_value; }
    // Takes the text at once (readers see it), then stores it as it stands.
    void setValue(const QString &v);

signals:
    void changed();

private:
    Preferences &m_preferences;
    QString m_key;
    QString m_value;
};

// One on/off flag of the receipt kept under one preference key.
class BoolNotifier : public QObject
{
    Q_OBJECT
public:
    BoolNotifier(Preferences &preferences, QString key, bool initial, QObject *parent = nullptr);

    bool value() const { return m_value; }
    // Turns the flag over at once, then stores the new value.
    void toggle();

signals:
    void changed();

private:
    Preferences &m_preferences;
    QString m_key;
    bool m_value;
};

// The shop's logo as image bytes, kept in standard base64 under "print_logo_base64". A stored
// text that is not base64 loads as no logo and stays in the store.
class LogoNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *preferenceKey = "print_logo_base64";

    explicit LogoNotifier(Preferences &preferences, QObject *parent = nullptr);

    const std::optional<QByteArray> &value() const { return m_value; }
    void setLogo(const QByteArray &bytes);
    // No logo from now on; the key leaves the store (nothing empty is kept).
    void removeLogo();

signals:
    void changed();

private:
    Preferences &m_preferences;
    std::optional<QByteArray> m_value;
};

class ReceiptLanguageNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *preferenceKey = "print_receipt_language";

    explicit ReceiptLanguageNotifier(Preferences &preferences, QObject *parent = nullptr);

    ReceiptLanguage value() const { return m_value; }
    // Stores the value again even when it is the current one.
    void setLanguage(ReceiptLanguage language);

signals:
    void changed();

private:
    Preferences &m_preferences;
    ReceiptLanguage m_value = ReceiptLanguage::followApp;
};

class PaperSizeNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *preferenceKey = "print_paper_size";

    explicit PaperSizeNotifier(Preferences &preferences, QObject *parent = nullptr);

    ThermalPaperSize value() const { return m_value; }
    void setSize(ThermalPaperSize size);

signals:
    void changed();

private:
    Preferences &m_preferences;
    ThermalPaperSize m_value = ThermalPaperSize::mm58;
};

// The receipt's settings, each held under its own preference key. A scope service kept for the
// process (scope.service<PrintSettingsProviders>()): every holder reads its key when it is made,
// so the first receipt after start and the settings screen see the stored values.
class PrintSettingsProviders
{
public:
    explicit PrintSettingsProviders(AppScope &scope);
    explicit PrintSettingsProviders(Preferences &preferences);

    StringNotifier &receiptHeaderProvider() { return m_receiptHeader; }
    StringNotifier &receiptFooterProvider() { return m_receiptFooter; }
    StringNotifier &taxRegNumberProvider() { return m_taxRegNumber; }
    StringNotifier &currencySymbolProvider() { return m_currencySymbol; }
    LogoNotifier &logoProvider() { return m_logo; }
    BoolNotifier &showLogoProvider() { return m_showLogo; }
    BoolNotifier &showOrderNumberProvider() { return m_showOrderNumber; }
    BoolNotifier &showDateProvider() { return m_showDate; }
    BoolNotifier &showCustomerNameProvider() { return m_showCustomerName; }
    BoolNotifier &showTaxNumberProvider() { return m_showTaxNumber; }
    BoolNotifier &showPaymentDetailsProvider() { return m_showPaymentDetails; }
    ReceiptLanguageNotifier &receiptLanguageProvider() { return m_receiptLanguage; }
    PaperSizeNotifier &paperSizeProvider() { return m_paperSize; }

private:
    StringNotifier m_receiptHeader;
    StringNotifier m_receiptFooter;
    StringNotifier m_taxRegNumber;
    StringNotifier m_currencySymbol;
    LogoNotifier m_logo;
    BoolNotifier m_showLogo;
    BoolNotifier m_showOrderNumber;
    BoolNotifier m_showDate;
    BoolNotifier m_showCustomerName;
    BoolNotifier m_showTaxNumber;
    BoolNotifier m_showPaymentDetails;
    ReceiptLanguageNotifier m_receiptLanguage;
    PaperSizeNotifier m_paperSize;
};
