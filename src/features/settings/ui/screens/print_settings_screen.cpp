/*
 * Builds the print settings page and ties its controls to the shared setting holders. Switches,
 * chips, the printer box and the language rows write to their holder at once, and the holder's
 * changed() brings the control up to date, so a change made elsewhere shows here as well. The four
 * text fields differ: their text stays in the controllers until Save. The logo goes through a
 * coroutine that may outlive the page. The sections must be built before the first refresh calls,
 * which use the widgets the sections create.
 */
#include "features/settings/ui/screens/print_settings_screen.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/settings/data/fitted_logo.h"
#include "features/settings/providers/print_settings_providers.h"
#include "features/settings/providers/settings_providers.h"
#include "features/settings/ui/widgets/settings_divider.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int cardPadding = 16;
// Used both between the rows of a card and between the parts of one row.
constexpr int rowGap = 12;

VText *caption(const QString &text, QWidget *parent)
{
    return new VText(text, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), parent);
}

// Installs the layout on `box` as well as returning it, which switchRow() depends on. It has no
// margins because section() gives the card its padding.
QVBoxLayout *cardColumn(QWidget *box)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowGap);
    return column;
}

// Built from the formats Qt can read on this machine, which depend on the installed image plugins:
// with png and jpg alone the result is "Images (*.png *.jpg)".
QString imageFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << u"*."_qs + QString::fromLatin1(format);
    return u"Images ("_qs + patterns.join(u' ') + u')';
}

} // namespace

// The logo fitted whole into the box, or a faint picture sign when there is none.
class PrintSettingsScreen::LogoPreview : public QWidget
{
public:
    explicit LogoPreview(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("logoPreview"));
        setFixedHeight(previewHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The property mirrors whether a picture is shown; setLogo() keeps it in step with
        // m_image.
        setProperty("showsLogo", false);
    }

    void setLogo(const std::optional<QByteArray> &bytes)
    {
        // Bytes that Qt cannot decode give a null image, so they end up with the same picture sign
        // as no logo at all.
        m_image = bytes ? QImage::fromData(*bytes) : QImage();
        setProperty("showsLogo", !m_image.isNull());
        update();
    }
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Half a pixel in on each side puts the one-pixel border on pixel centres, so it is drawn
        // sharp and not cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(theme.mode.border, 1));
        painter.setBrush(theme.mode.sunken);
        painter.drawRoundedRect(box, AppRadius::control, AppRadius::control);
        if (m_image.isNull()) {
            const qreal edge = 40;
            // Centred by hand: with the box's centre at x = 200 the sign runs from 180 to 220.
            const QRectF icon(box.center().x() - edge / 2, box.center().y() - edge / 2, edge, edge);
            VIcons::paint(painter, VIcons::product, icon, AppColors::withOpacity(theme.mode.text2, 0.35));
            return;
        }
        const QRectF inner = box.adjusted(8, 8, -8, -8);
        // Scales up as well as down, keeping the proportions. In an inner area of 400 by 104, a
        // 200 by 200 logo becomes 104 by 104 and a 50 by 26 one becomes 200 by 104; the space left
        // over is split evenly by moveCenter().
        QSizeF fitted = QSizeF(m_image.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        QRectF target(QPointF(), fitted);
        target.moveCenter(inner.center());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// One choice of the receipt's language: its name, and a check mark at the end while chosen.
class PrintSettingsScreen::LanguageRow : public QAbstractButton
{
public:
    LanguageRow(ReceiptLanguage language, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_language(language),
          m_label(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), this)),
          m_mark(new VIcon(VIcons::check, 22, AppTheme::of(parent).colorScheme.primary, this))
    {
        // paintEvent() does not draw this text; VText shows the label. The button's own text is
        // what assistive tools read as its name.
        setText(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(rowGap);
        // The label and the mark lie on top of the button, so they must let the mouse through for
        // a click on them to reach the row.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 1);
        row->addWidget(m_mark, 0, Qt::AlignVCenter);
        setMinimumHeight(44);
    }

    ReceiptLanguage language() const { return m_language; }
    void setChosen(bool chosen)
    {
        // The property is the only place the choice is kept; isChosen() reads it back.
        setProperty("chosen", chosen);
        // The mark keeps its room, so the row does not shift when the choice moves.
        m_mark->setColor(chosen ? std::optional(AppTheme::of(this).colorScheme.primary)
                                : std::optional(AppColors::transparent));
    }
    bool isChosen() const { return property("chosen").toBool(); }

    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Paints just the hover and focus tint. The label and the mark are child widgets and draw
        // themselves over it.
        if (!underMouse() && !hasFocus())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(AppTheme::of(this).mode.text, 0.05));
        painter.drawRoundedRect(QRectF(rect()).adjusted(-6, 0, 6, 0), AppRadius::control, AppRadius::control);
    }
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        // The tint depends on underMouse(), and a plain widget is not repainted merely because the
        // pointer enters, so the repaint is asked for here and again on leaving.
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    ReceiptLanguage m_language;
    VText *m_label;
    VIcon *m_mark;
};

// Both services are held by reference and outlive the page. The controllers start with the stored
// texts, so pressing Save without editing writes the same texts back, trimmed. The logo picker is
// a stored function, called by pickLogo() with the page as the dialog's parent.
PrintSettingsScreen::PrintSettingsScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_print(scope.service<PrintSettingsProviders>()), m_settings(scope.service<SettingsProviders>()),
      m_pickLogo([](QWidget *from) {
          return FileDialogs::chooseFile(from, ResponsiveContext::localized(from, u"Choose Logo"_qs, u"اختر الشعار"_qs),
                                         imageFilter());
      }),
      m_headerCtrl(new VTextController(m_print.receiptHeaderProvider().value(), this)),
      m_footerCtrl(new VTextController(m_print.receiptFooterProvider().value(), this)),
      m_currencyCtrl(new VTextController(m_print.currencySymbolProvider().value(), this)),
      m_taxRegCtrl(new VTextController(m_print.taxRegNumberProvider().value(), this))
{
    setObjectName(QStringLiteral("PrintSettingsScreen"));
    // The texts follow the interface's messages; before any are chosen, its direction.
    const AppLocalizations *messages = AppLocalizations::of();
    // Must be set before the first tr2() call below, as every title and label is chosen by it
    // while the page is being built.
    m_english = messages ? messages->isEnglish() : !ResponsiveContext::isRtl(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar = buildScreenBar(this, tr2(u"Print Settings"_qs, u"إعدادات الطباعة"_qs),
                                    QStringLiteral("printSettingsBack"), QStringLiteral("printSettingsTitle"));
    bar.title->setMaxLines(1);
    m_save = buildSaveButton(this, QStringLiteral("printSettingsSave"), [this] { saveTextFields(); });
    m_save->setLabel(tr2(u"Save"_qs, u"حفظ"_qs));
    bar.row->addWidget(m_save);
    column->addLayout(bar.row);

    VFormColumn form = buildFormColumn(this, QStringLiteral("printSettingsScroll"),
                                       QStringLiteral("printSettingsForm"), maxFormWidth, 8);
    // The argument logoSection() runs before section() wraps its result in a titled card; it also
    // sets m_preview and m_remove for refreshLogo(). The other sections follow the same pattern,
    // and the order of these calls is the order on the page.
    form.fields->addWidget(section(tr2(u"Business Logo"_qs, u"شعار المنشأة"_qs), QStringLiteral("logoSection"),
                                   logoSection()));
    form.fields->addWidget(section(tr2(u"Receipt Settings"_qs, u"إعدادات الإيصال"_qs),
                                   QStringLiteral("receiptSection"), receiptSection()));
    form.fields->addWidget(section(tr2(u"Receipt Design"_qs, u"تصميم الإيصال"_qs), QStringLiteral("designSection"),
                                   designSection()));
    form.fields->addWidget(
        section(tr2(u"Printer"_qs, u"الطابعة"_qs), QStringLiteral("printerSection"), printerSection()));
    form.fields->addWidget(section(tr2(u"Receipt Language"_qs, u"لغة الإيصال"_qs), QStringLiteral("languageSection"),
                                   languageSection()));
    // On a phone the point of sale button stands over the page's foot: the last card scrolls
    // clear of it.
    form.fields->addSpacing(40);
    // Takes up the spare height, so on a tall window the cards stay at the top at their natural
    // size.
    form.fields->addStretch(1);
    column->addWidget(form.scroll, 1);

    // The first fill: the chips, the printer box and the language marks are created without regard
    // to the stored values, and no changed() comes until somebody changes something.
    refreshLogo();
    refreshPrinter();
    refreshLanguage();
    // The holders live longer than the page. With `this` as the receiver, Qt drops these
    // connections when the page is destroyed.
    connect(&m_print.logoProvider(), &LogoNotifier::changed, this, &PrintSettingsScreen::refreshLogo);
    connect(&m_print.paperSizeProvider(), &PaperSizeNotifier::changed, this, &PrintSettingsScreen::refreshPrinter);
    connect(&m_settings.printerTypeProvider(), &PrinterTypeNotifier::changed, this,
            &PrintSettingsScreen::refreshPrinter);
    connect(&m_print.receiptLanguageProvider(), &ReceiptLanguageNotifier::changed, this,
            &PrintSettingsScreen::refreshLanguage);
}

// Returned as a plain QWidget because LogoPreview is defined only in this source file; a caller
// can still read its "showsLogo" property.
QWidget *PrintSettingsScreen::logoPreview() const
{
    return m_preview;
}

QString PrintSettingsScreen::tr2(const QString &english, const QString &arabic) const
{
    return m_english ? english : arabic;
}

// `name` identifies the section's box and, with "Title" added, its heading: "logoSection" gives
// "logoSectionTitle".
QWidget *PrintSettingsScreen::section(const QString &title, const QString &name, QWidget *content)
{
    auto *box = new QWidget(this);
    box->setObjectName(name);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 8);
    column->setSpacing(8);
    auto *heading = new VText(title, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), box);
    heading->setObjectName(name + u"Title"_qs);
    const QColor primary = AppTheme::of(this).colorScheme.primary;
    // Takes a colour for each brightness: the current theme's primary and the dark theme's.
    heading->setThemedColor(primary, AppTheme::of(Brightness::Dark).colorScheme.primary);
    column->addWidget(heading);
    auto *card = new VCard(content, box);
    card->setPadding(QMargins(cardPadding, cardPadding, cardPadding, cardPadding));
    column->addWidget(card);
    return box;
}

// Adds a text and a check box as a new row at the end of `parent`, which must already have a
// layout; call cardColumn() on it first. The box comes back unchecked and unconnected: the caller
// sets its state and ties it to a holder.
QCheckBox *PrintSettingsScreen::switchRow(QWidget *parent, const QString &name, const QString &title,
                                          const QString &line)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(rowGap);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new VText(title, AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}), row));
    // Without a second line no widget is made, so the row stays as low as its title allows.
    if (!line.isEmpty())
        texts->addWidget(new VText(line, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), row));
    layout->addLayout(texts, 1);
    auto *box = new QCheckBox(row);
    box->setObjectName(name);
    // The box has no text of its own, since the title is a separate widget, so assistive tools
    // need the name given here.
    box->setAccessibleName(title);
    layout->addWidget(box, 0, Qt::AlignVCenter);
    parent->layout()->addWidget(row);
    return box;
}

QWidget *PrintSettingsScreen::logoSection()
{
    auto *box = new QWidget(this);
    QVBoxLayout *column = cardColumn(box);
    m_preview = new LogoPreview(box);
    column->addWidget(m_preview);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(rowGap);
    m_upload = new VButton(tr2(u"Upload Logo"_qs, u"رفع الشعار"_qs), VButtonVariant::outlined, VButtonSize::md, box);
    m_upload->setObjectName(QStringLiteral("uploadLogoButton"));
    m_upload->setDsIcon(VIcons::upload);
    // QCoro starts the task at once and lets it run on after the returned Task is dropped, so
    // nothing has to hold it.
    m_upload->setOnPressed([this] { pickLogo(); });
    buttons->addWidget(m_upload);
    m_remove = new VButton(tr2(u"Remove Logo"_qs, u"إزالة الشعار"_qs), VButtonVariant::outlined, VButtonSize::md, box);
    m_remove->setObjectName(QStringLiteral("removeLogoButton"));
    m_remove->setDsIcon(VIcons::trash);
    m_remove->setColor(AppTheme::of(this).mode.error);
    m_remove->setOnPressed([this] { removeLogo(); });
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);

    column->addWidget(new SettingsDivider(box));
    BoolNotifier &showLogo = m_print.showLogoProvider();
    QCheckBox *toggle =
        switchRow(box, QStringLiteral("showLogoSwitch"), tr2(u"Show Logo on Receipt"_qs, u"عرض الشعار في الإيصال"_qs));
    toggle->setChecked(showLogo.value());
    // Uses clicked, which only a user's press sends, and not toggled, which setChecked() sends
    // too. With toggled, a change from elsewhere would loop: the holder goes off,
    // setChecked(false) fires, and the holder is flipped on again.
    connect(toggle, &QCheckBox::clicked, this, [&showLogo] { showLogo.toggle(); });
    // The box is the receiver here, so the connection ends with it. After the user's own click the
    // box already has the new state and setChecked() does nothing.
    connect(&showLogo, &BoolNotifier::changed, toggle, [toggle, &showLogo] { toggle->setChecked(showLogo.value()); });
    return box;
}

QWidget *PrintSettingsScreen::receiptSection()
{
    auto *box = new QWidget(this);
    QVBoxLayout *column = cardColumn(box);
    // Makes one field and appends it to the card. The captures by reference are fine because the
    // lambda is used only inside this function. Typing changes the controller alone; the stored
    // setting waits for saveTextFields().
    const auto field = [&](const QString &name, const QString &label, const QString &hint, VTextController *ctrl,
                           int lines) {
        auto *f = new VTextField(label, ctrl, box);
        f->setObjectName(name);
        f->setHint(hint);
        f->setMaxLines(lines);
        column->addWidget(f);
        return f;
    };
    m_header = field(QStringLiteral("receiptHeaderField"), tr2(u"Receipt Header"_qs, u"ترويسة الإيصال"_qs),
                     tr2(u"Business name, slogan, etc."_qs, u"اسم المنشأة، الشعار، إلخ."_qs), m_headerCtrl, 2);
    m_footer = field(QStringLiteral("receiptFooterField"), tr2(u"Receipt Footer"_qs, u"تذييل الإيصال"_qs),
                     tr2(u"Thank you message, return policy, etc."_qs, u"رسالة شكر، سياسة الإرجاع، إلخ."_qs),
                     m_footerCtrl, 2);
    m_currency = field(QStringLiteral("currencySymbolField"), tr2(u"Currency Symbol"_qs, u"رمز العملة"_qs),
                       tr2(u"e.g. $, SAR, etc."_qs, u"مثال: ر.س، $، إلخ."_qs), m_currencyCtrl, 1);
    m_taxReg = field(QStringLiteral("taxRegNumberField"), tr2(u"Tax Registration Number"_qs, u"الرقم الضريبي"_qs),
                     tr2(u"VAT / Tax ID"_qs, u"رقم التسجيل الضريبي"_qs), m_taxRegCtrl, 1);
    return box;
}

QWidget *PrintSettingsScreen::designSection()
{
    auto *box = new QWidget(this);
    // The returned column is not needed: switchRow() and the dividers reach the layout through the
    // box.
    cardColumn(box);
    struct Flag
    {
        const char *name;
        QString title;
        BoolNotifier &holder;
    };
    // The order here is the order on the card. A further flag needs one row here plus its holder
    // in PrintSettingsProviders.
    const Flag flags[] = {
        {"showOrderNumberSwitch", tr2(u"Show Order Number"_qs, u"عرض رقم الطلب"_qs), m_print.showOrderNumberProvider()},
        {"showDateSwitch", tr2(u"Show Date & Time"_qs, u"عرض التاريخ والوقت"_qs), m_print.showDateProvider()},
        {"showCustomerNameSwitch", tr2(u"Show Customer Name"_qs, u"عرض اسم العميل"_qs),
         m_print.showCustomerNameProvider()},
        {"showTaxNumberSwitch", tr2(u"Show Tax Number"_qs, u"عرض الرقم الضريبي"_qs), m_print.showTaxNumberProvider()},
        {"showPaymentDetailsSwitch", tr2(u"Show Payment Details"_qs, u"عرض تفاصيل الدفع"_qs),
         m_print.showPaymentDetailsProvider()},
    };
    bool first = true;
    for (const Flag &flag : flags) {
        // A divider goes before each row but the first, so the five flags get four dividers and
        // none at the card's edges.
        if (!first)
            box->layout()->addWidget(new SettingsDivider(box));
        first = false;
        // The lambdas below capture the notifier itself through this reference, not the loop
        // variable or the local array, so they stay valid after this function returns.
        BoolNotifier &holder = flag.holder;
        QCheckBox *toggle = switchRow(box, QString::fromLatin1(flag.name), flag.title);
        toggle->setChecked(holder.value());
        connect(toggle, &QCheckBox::clicked, this, [&holder] { holder.toggle(); });
        connect(&holder, &BoolNotifier::changed, toggle, [toggle, &holder] { toggle->setChecked(holder.value()); });
    }
    return box;
}

QWidget *PrintSettingsScreen::printerSection()
{
    auto *box = new QWidget(this);
    QVBoxLayout *column = cardColumn(box);

    column->addWidget(caption(tr2(u"Printer Type"_qs, u"نوع الطابعة"_qs), box));
    m_printerType = new QComboBox(box);
    m_printerType->setObjectName(QStringLiteral("printerTypeBox"));
    m_printerType->setMinimumHeight(44);
    // Each item carries its enum value as data. Writing and selecting both go by that value, so
    // the items can be reordered or reworded without changing what is stored.
    m_printerType->addItem(tr2(u"Bluetooth"_qs, u"بلوتوث"_qs), int(PrinterType::bluetooth));
    m_printerType->addItem(u"USB"_qs, int(PrinterType::usb));
    m_printerType->addItem(tr2(u"Network"_qs, u"شبكة"_qs), int(PrinterType::network));
    // Sent only when the user picks an item. The setCurrentIndex() call in refreshPrinter() does
    // not send it, so showing a stored type does not write it back.
    connect(m_printerType, &QComboBox::activated, this, [this](int index) {
        const QVariant type = m_printerType->itemData(index);
        // An item without data would convert to 0 and pass for a real printer type.
        if (type.isValid())
            m_settings.printerTypeProvider().setType(PrinterType(type.toInt()));
    });
    column->addWidget(m_printerType);

    column->addWidget(new SettingsDivider(box));
    column->addWidget(caption(tr2(u"Paper Size"_qs, u"حجم الورق"_qs), box));
    auto *segments = new QHBoxLayout;
    segments->setSpacing(8);
    // Both chips start unselected, and refreshPrinter() marks the right one. setSize() signals
    // even when the size stays the same, so a press on the chosen chip also sets both chips again.
    m_paper58 = new VChip(tr2(u"58mm (Small)"_qs, u"58 مم (صغير)"_qs), false, box);
    m_paper58->setObjectName(QStringLiteral("paperSize58"));
    m_paper80 = new VChip(tr2(u"80mm (Standard)"_qs, u"80 مم (قياسي)"_qs), false, box);
    m_paper80->setObjectName(QStringLiteral("paperSize80"));
    connect(m_paper58, &QAbstractButton::clicked, this,
            [this] { m_print.paperSizeProvider().setSize(ThermalPaperSize::mm58); });
    connect(m_paper80, &QAbstractButton::clicked, this,
            [this] { m_print.paperSizeProvider().setSize(ThermalPaperSize::mm80); });
    segments->addWidget(m_paper58);
    segments->addWidget(m_paper80);
    segments->addStretch(1);
    column->addLayout(segments);

    column->addWidget(new SettingsDivider(box));
    // Lives in SettingsProviders, unlike the receipt's own flags, but is wired like them.
    AutoPrintNotifier &autoPrint = m_settings.autoPrintProvider();
    QCheckBox *toggle = switchRow(box, QStringLiteral("autoPrintSwitch"),
                                  tr2(u"Auto Print After Sale"_qs, u"طباعة تلقائية بعد البيع"_qs),
                                  tr2(u"Automatically print receipt after completing a sale"_qs,
                                      u"طباعة الإيصال تلقائياً بعد إتمام عملية البيع"_qs));
    toggle->setChecked(autoPrint.value());
    connect(toggle, &QCheckBox::clicked, this, [&autoPrint] { autoPrint.toggle(); });
    connect(&autoPrint, &AutoPrintNotifier::changed, toggle,
            [toggle, &autoPrint] { toggle->setChecked(autoPrint.value()); });
    return box;
}

QWidget *PrintSettingsScreen::languageSection()
{
    auto *box = new QWidget(this);
    QVBoxLayout *column = cardColumn(box);
    column->setSpacing(4);
    const std::pair<ReceiptLanguage, QString> choices[] = {
        {ReceiptLanguage::followApp, tr2(u"Follow App Language"_qs, u"اتباع لغة التطبيق"_qs)},
        {ReceiptLanguage::alwaysArabic, tr2(u"Always Arabic"_qs, u"دائماً عربي"_qs)},
        {ReceiptLanguage::alwaysEnglish, tr2(u"Always English"_qs, u"دائماً إنجليزي"_qs)},
    };
    for (const auto &[language, label] : choices) {
        // m_languages doubles as the test for the first row, so this function counts on running
        // once with the list still empty.
        if (!m_languages.empty())
            column->addWidget(new SettingsDivider(box));
        auto *row = new LanguageRow(language, label, box);
        // The stored name serves as the suffix, as in "receiptLanguage:alwaysArabic", so it does
        // not change with the interface language.
        row->setObjectName(u"receiptLanguage:"_qs + receiptLanguageName(language));
        // Tapping the chosen one stores it again, as any tap does.
        connect(row, &QAbstractButton::clicked, this,
                [this, language = language] { m_print.receiptLanguageProvider().setLanguage(language); });
        column->addWidget(row);
        // refreshLanguage() walks this list to move the check mark; a row left out would keep the
        // mark it was created with.
        m_languages.push_back(row);
    }
    return box;
}

void PrintSettingsScreen::refreshLogo()
{
    const std::optional<QByteArray> &logo = m_print.logoProvider().value();
    m_preview->setLogo(logo);
    // Depends on stored bytes, not on whether they decode, so a logo that cannot be drawn can
    // still be removed.
    m_remove->setVisible(logo.has_value());
}

void PrintSettingsScreen::refreshPrinter()
{
    // Looks the item up by enum value. All three types have an item, so findData() does not return
    // -1, which would leave the box with no choice.
    m_printerType->setCurrentIndex(m_printerType->findData(int(m_settings.printerTypeProvider().value())));
    const bool wide = m_print.paperSizeProvider().value() == ThermalPaperSize::mm80;
    m_paper58->setSelected(!wide);
    m_paper80->setSelected(wide);
}

void PrintSettingsScreen::refreshLanguage()
{
    // Exactly one row matches, as each language has one row; setting all of them also clears the
    // former choice.
    const ReceiptLanguage current = m_print.receiptLanguageProvider().value();
    for (LanguageRow *row : m_languages)
        row->setChosen(row->language() == current);
}

// Trimming turns "  My Shop " into "My Shop" and a field of spaces into an empty text, which for
// the header, footer and tax number means nothing on the receipt. The message comes last, so it
// appears only once all four setValue() calls have returned.
void PrintSettingsScreen::saveTextFields()
{
    m_print.receiptHeaderProvider().setValue(m_headerCtrl->text().trimmed());
    m_print.receiptFooterProvider().setValue(m_footerCtrl->text().trimmed());
    m_print.currencySymbolProvider().setValue(m_currencyCtrl->text().trimmed());
    m_print.taxRegNumberProvider().setValue(m_taxRegCtrl->text().trimmed());
    VSnackBar::show(this, tr2(u"Settings saved"_qs, u"تم حفظ الإعدادات"_qs));
}

// Lets the user choose a file, waits while FittedLogo prepares it, then stores the result. The
// page may be destroyed during the wait, so everything needed afterwards is taken into locals
// beforehand, and members are touched only while `self` is set.
QCoro::Task<void> PrintSettingsScreen::pickLogo()
{
    // A picker that is not set counts as a cancelled dialog: nothing changes and no message
    // appears.
    const std::optional<QString> path = m_pickLogo ? m_pickLogo(this) : std::nullopt;
    if (!path)
        co_return;
    // Becomes null when the page is destroyed, which a bare `this` could not show after the wait.
    QPointer<PrintSettingsScreen> self(this);
    // Refers to the holder in the long-lived service, so it stays usable when the page is gone.
    LogoNotifier &logo = m_print.logoProvider();
    // The messages are worded now because tr2() reads a member of the page.
    const QString saved = tr2(u"Logo uploaded successfully"_qs, u"تم رفع الشعار بنجاح"_qs);
    const QString notAnImage = tr2(u"This file is not a picture. Choose a PNG or JPEG image."_qs,
                                   u"هذا الملف ليس صورة. اختر صورة بصيغة PNG أو JPEG."_qs);
    const QString unreadable = tr2(u"The file could not be read. Check that it still exists and try again."_qs,
                                   u"تعذرت قراءة الملف. تأكد من وجوده وحاول مرة أخرى."_qs);
    m_upload->setLoading(true);
    auto fitting = FittedLogo::fromFile(*path);
    const FittedLogo fitted = co_await fitting;
    // Comes before the result is looked at, so the button leaves its loading state on success and
    // on failure alike.
    if (self)
        m_upload->setLoading(false);
    // No bytes means the file gave no logo. The stored one stays as it was, and the failure
    // decides between the two messages.
    if (!fitted.bytes()) {
        if (self)
            VSnackBar::show(this, fitted.failure() == FittedLogo::Failure::unreadable ? unreadable : notAnImage,
                            VSnackBarKind::error);
        co_return;
    }
    // Not tied to `self`: a logo chosen just before leaving the page is still kept. If the page is
    // open, the holder's signal runs refreshLogo(), which updates the preview and shows the remove
    // button.
    logo.setLogo(*fitted.bytes());
    if (self)
        VSnackBar::show(this, saved);
}

// Does not touch the preview itself; the holder's signal brings refreshLogo(), which empties it
// and hides the remove button.
void PrintSettingsScreen::removeLogo()
{
    m_print.logoProvider().removeLogo();
    VSnackBar::show(this, tr2(u"Logo removed"_qs, u"تم إزالة الشعار"_qs));
}
