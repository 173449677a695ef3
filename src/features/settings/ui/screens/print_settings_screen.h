#pragma once

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
class PrintSettingsProviders;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class SettingsProviders;
class VButton;
class VChip;
class VTextController;
class VTextField;

// The page on which the shop sets up its receipt and its printer: the logo, the header and
// footer, the currency symbol and tax registration number, what the receipt shows, the printer
// type, paper size and automatic printing, and the receipt's language. Switches, the drop-down,
// the paper size and the language take effect at once; the four texts are kept only by Save, so
// leaving the page without it drops what was typed.
class PrintSettingsScreen : public QWidget
{
    Q_OBJECT

public:
    // Asks the user for one picture file; none when the user picks none.
    using LogoPicker = std::function<std::optional<QString>(QWidget *parent)>;

    explicit PrintSettingsScreen(AppScope &scope, QWidget *parent = nullptr);

    // Tests and screenshots pick without a real dialog.
    void setLogoPicker(LogoPicker picker) { m_pickLogo = std::move(picker); }

    // Trims the four texts and stores them, header, footer, currency symbol and tax number in
    // that order; the fields keep what was typed.
    void saveTextFields();
    // Picks a picture, fits it and keeps it as the logo. A file that is no picture is refused
    // with a message and the logo stays as it was.
    QCoro::Task<void> pickLogo();
    void removeLogo();

    VTextField *headerField() const { return m_header; }
    VTextField *footerField() const { return m_footer; }
    VTextField *currencyField() const { return m_currency; }
    VTextField *taxRegField() const { return m_taxReg; }
    VButton *saveButton() const { return m_save; }
    VButton *uploadButton() const { return m_upload; }
    VButton *removeButton() const { return m_remove; }
    // Its "showsLogo" property tells whether a logo is drawn.
    QWidget *logoPreview() const;
    QComboBox *printerTypeBox() const { return m_printerType; }

    // The fields keep to this width on a wide window, centred.
    static constexpr int maxFormWidth = 720;
    static constexpr int previewHeight = 100;

private:
    class LogoPreview;
    class LanguageRow;

    QString tr2(const QString &english, const QString &arabic) const;
    QWidget *section(const QString &title, const QString &name, QWidget *content);
    QCheckBox *switchRow(QWidget *parent, const QString &name, const QString &title, const QString &line = {});
    QWidget *logoSection();
    QWidget *receiptSection();
    QWidget *designSection();
    QWidget *printerSection();
    QWidget *languageSection();
    void refreshLogo();
    void refreshPrinter();
    void refreshLanguage();

    PrintSettingsProviders &m_print;
    SettingsProviders &m_settings;
    LogoPicker m_pickLogo;
    bool m_english;
    VTextController *m_headerCtrl;
    VTextController *m_footerCtrl;
    VTextController *m_currencyCtrl;
    VTextController *m_taxRegCtrl;
    VButton *m_save = nullptr;
    LogoPreview *m_preview = nullptr;
    VButton *m_upload = nullptr;
    VButton *m_remove = nullptr;
    VTextField *m_header = nullptr;
    VTextField *m_footer = nullptr;
    VTextField *m_currency = nullptr;
    VTextField *m_taxReg = nullptr;
    QComboBox *m_printerType = nullptr;
    VChip *m_paper58 = nullptr;
    VChip *m_paper80 = nullptr;
    std::vector<LanguageRow *> m_languages;
};
