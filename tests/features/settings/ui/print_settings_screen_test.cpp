/*
 * Drives the settings page and the print settings page through a real router in a shown window,
 * using mouse and key events. The fixture owns the scope, the router and the window; the pages
 * work on the scope's services, and the tests check the widgets, the holders and the stored texts
 * against each other. Texts wait for the save button, while switches, chips, the printer list, the
 * language and the logo are stored at once. A test fills the store before open(), because the
 * services take their values from it at first use.
 */
#include "features/settings/ui/screens/print_settings_screen.h"
#include "features/settings/ui/screens/settings_screen.h"

#include "core/l10n/app_localizations.h"
#include "core/router/router.h"
#include "core/theme/app_motion.h"
#include "features/settings/providers/print_settings_providers.h"
#include "features/settings/providers/settings_providers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_chip.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_field.h"
#include "test_programs.h"
#include "test_scope.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

// The print settings page used as a shop's staff would: opened from the settings page, typed
// into, switched, saved or left.

namespace {

const QString settingsScreenLogoKey = u"print_logo_base64"_qs;

// Finds a test file by name in the fixtures folder, which is located relative to the test program
// and not to the working directory.
QString fixture(const char *name)
{
    return QDir(besideTestProgram(VELTANO_SETTINGS_FIXTURES)).filePath(QString::fromLatin1(name));
}

// A plain PNG of the given size, for tests that need a logo already in the store.
QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct PrintSettingsScreenTest : ::testing::Test
{
    PrintSettingsScreenTest()
    {
        // Set before a page is made, so that the texts are built in English.
        AppLocalizations::setActive(u"en"_qs);
        // The route builders run long after this constructor. Capturing this reference is sound
        // because it is bound to the object inside scope, which outlives the router.
        AppScope &app = scope.appScope();
        RouteTable table;
        table.routes = {
            {u"/settings"_qs, u"settings"_qs, u"SettingsScreen"_qs,
             [&app](const RouteState &) { return new SettingsScreen(app); }},
            {SettingsScreen::printSettingsPath, u"print-settings"_qs, u"PrintSettingsScreen"_qs,
             [this, &app](const RouteState &) {
                 auto *screen = new PrintSettingsScreen(app);
                 // Stands in for the file dialog. It reads picked when the button is tapped, so a
                 // test sets picked just before the click, and nullopt means that nothing was
                 // chosen.
                 screen->setLogoPicker([this](QWidget *) { return picked; });
                 return screen;
             }},
        };
        router = std::make_unique<Router>(std::move(table));
    }
    ~PrintSettingsScreenTest() override
    {
        // Laying out the router's view made it a child of the window, so the view goes with the
        // window. The router follows while the scope that the pages refer to is still there.
        window.reset();
        router.reset();
        // The language and the layout direction belong to the whole process and would otherwise
        // carry over into the next test.
        AppLocalizations::clearActive();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }

    Preferences &prefs() { return scope.preferences(); }
    PrintSettingsProviders &print() { return scope.appScope().service<PrintSettingsProviders>(); }

    void openSettings()
    {
        // Made on the first call and used again after that, so a test may call open() more than
        // once.
        if (!window) {
            window = std::make_unique<QWidget>();
            auto *layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(router->view());
            window->resize(700, 900);
            window->show();
        }
        router->go(u"/settings"_qs);
        // Lets the pending show and layout events run, so that the entry has its place before it
        // is clicked.
        QCoreApplication::processEvents();
    }
    // Opens the settings page and taps its print settings entry.
    PrintSettingsScreen *open()
    {
        openSettings();
        auto *settings = qobject_cast<SettingsScreen *>(router->currentPage());
        // Null tells the caller that the page did not open; the tests assert on the result.
        if (!settings)
            return nullptr;
        QTest::mouseClick(settings->printSettingsEntry(), Qt::LeftButton);
        // The outcome is not looked at here, since on a timeout screen() itself returns null.
        waitUntil([&] { return screen() != nullptr; });
        return screen();
    }
    // Looks at the router's current page at each call and gives null when another page is on top.
    // Ask again after going back instead of keeping the pointer.
    PrintSettingsScreen *screen() { return qobject_cast<PrintSettingsScreen *>(router->currentPage()); }
    template <class T> T *control(const char *name)
    {
        // Searches by object name and type; a widget of another type under that name gives null as
        // well.
        return screen() ? screen()->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Scrolls the control into view first, as a user would before tapping it.
    void click(QWidget *w)
    {
        // A fatal assertion needs a function that returns void, and it leaves only this helper:
        // the calling test carries on.
        ASSERT_TRUE(w);
        // Goes up through all the parents, so a control inside nested scroll areas is brought into
        // view in each of them.
        for (QWidget *up = w->parentWidget(); up; up = up->parentWidget())
            if (auto *scroll = qobject_cast<QScrollArea *>(up))
                scroll->ensureWidgetVisible(w, 0, 0);
        // Lets the scrolled content settle before the click is aimed at the widget.
        QCoreApplication::processEvents();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // Types at the end of what the field holds.
    void type(VTextField *field, const QString &text)
    {
        field->input()->setFocus();
        // Fields of several lines hold a plain text edit and the others a line edit; a null here
        // means a line edit.
        if (QPlainTextEdit *plain = field->plainTextEdit())
            plain->moveCursor(QTextCursor::End);
        else
            field->lineEdit()->end(false);
        QTest::keyClicks(field->input(), text);
    }
    // Selects all of it and deletes it, as a user would.
    void clearField(VTextField *field)
    {
        field->input()->setFocus();
        QTest::keyClick(field->input(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->input(), Qt::Key_Delete);
    }
    // In a field of several lines this adds a line break, which the trimming test relies on.
    void pressEnter(VTextField *field) { QTest::keyClick(field->input(), Qt::Key_Return); }
    void back()
    {
        auto *backButton = control<VIconButton>("printSettingsBack");
        ASSERT_TRUE(backButton && backButton->isVisible());
        click(backButton);
        // The back button has done its work once the current page is no longer the print settings
        // page.
        waitUntil([&] { return screen() == nullptr; });
    }
    QString snack() const
    {
        VSnackBar *bar = VSnackBar::shown(window.get());
        // No bar gives an empty string, so waiting for a text to appear also means waiting for the
        // bar.
        return bar ? bar->text() : QString();
    }
    // Needs the page to be open. The preview tells through a property whether it shows a picture,
    // and a property that is not set reads as false.
    bool showsLogo() { return screen()->logoPreview()->property("showsLogo").toBool(); }

    // Declared first, so it is in force before the scope, the router and the pages are made and
    // lasts until they are gone.
    AppMotion::Override motionOff;
    TestScope scope;
    std::optional<QString> picked;
    std::unique_ptr<Router> router;
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(PrintSettingsScreenTest, theSettingsPageEntryOpensThePrintSettingsOverIt)
{
    openSettings();
    auto *settings = qobject_cast<SettingsScreen *>(router->currentPage());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->findChild<VText *>(u"printSettingsEntryTitle"_qs)->text(), u"Print Settings"_qs);
    EXPECT_EQ(settings->findChild<VText *>(u"printSettingsEntryLine"_qs)->text(),
              u"Configure receipt layout, logo, and printer options"_qs);

    QTest::mouseClick(settings->printSettingsEntry(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));
    // The print settings lie on top of the settings page and do not replace it.
    EXPECT_EQ(router->stackPaths(), (QStringList{u"/settings"_qs, SettingsScreen::printSettingsPath}));

    back();
    // The same object as before, so the page underneath was kept and not built anew.
    EXPECT_EQ(router->currentPage(), settings);
}

TEST_F(PrintSettingsScreenTest, openingShowsTheStoredTextsAndSaveStoresThemTrimmedWhileTheFieldsKeepTheBlanks)
{
    prefs().setString(u"print_receipt_header"_qs, u"Corner Shop"_qs);
    prefs().setString(u"print_receipt_footer"_qs, u"Thank you"_qs);
    prefs().setString(u"print_currency_symbol"_qs, u"SAR"_qs);
    prefs().setString(u"print_tax_reg_number"_qs, u"300012345600003"_qs);
    ASSERT_TRUE(open());
    EXPECT_EQ(screen()->headerField()->text(), u"Corner Shop"_qs);
    EXPECT_EQ(screen()->footerField()->text(), u"Thank you"_qs);
    EXPECT_EQ(screen()->currencyField()->text(), u"SAR"_qs);
    EXPECT_EQ(screen()->taxRegField()->text(), u"300012345600003"_qs);

    clearField(screen()->headerField());
    type(screen()->headerField(), u"  Shop  "_qs);
    clearField(screen()->footerField());
    // With these keys the footer holds a line break, "See you soon ", and another line break.
    // Trimming has to take off the breaks as well as the blank.
    pressEnter(screen()->footerField());
    type(screen()->footerField(), u"See you soon "_qs);
    pressEnter(screen()->footerField());
    // An emptied symbol is stored empty: amounts then print without one.
    clearField(screen()->currencyField());
    click(screen()->saveButton());

    EXPECT_EQ(prefs().string(u"print_receipt_header"_qs), std::optional(u"Shop"_qs));
    EXPECT_EQ(prefs().string(u"print_receipt_footer"_qs), std::optional(u"See you soon"_qs));
    EXPECT_EQ(prefs().string(u"print_currency_symbol"_qs), std::optional(QString()));
    // Save stores the untouched fields too, with their text unchanged.
    EXPECT_EQ(prefs().string(u"print_tax_reg_number"_qs), std::optional(u"300012345600003"_qs));
    EXPECT_EQ(print().receiptHeaderProvider().value(), u"Shop"_qs);
    // The holder now has "Shop", but its change must not be written back into the field the user
    // typed in.
    EXPECT_EQ(screen()->headerField()->text(), u"  Shop  "_qs);
    EXPECT_EQ(snack(), u"Settings saved"_qs);
}

TEST_F(PrintSettingsScreenTest, leavingWithoutSaveStoresNothingAndTheNextVisitShowsTheStoredText)
{
    prefs().setString(u"print_receipt_header"_qs, u"Corner Shop"_qs);
    ASSERT_TRUE(open());
    type(screen()->headerField(), u" and Bakery"_qs);
    // This key has never been stored, so the check below is that it stays absent, not that it is
    // empty.
    type(screen()->taxRegField(), u"123"_qs);
    ASSERT_EQ(screen()->headerField()->text(), u"Corner Shop and Bakery"_qs);

    back();
    EXPECT_EQ(prefs().string(u"print_receipt_header"_qs), std::optional(u"Corner Shop"_qs));
    EXPECT_FALSE(prefs().contains(u"print_tax_reg_number"_qs));
    EXPECT_EQ(print().receiptHeaderProvider().value(), u"Corner Shop"_qs);

    // Already back on the settings page, so the entry is tapped directly instead of going through
    // open().
    QTest::mouseClick(qobject_cast<SettingsScreen *>(router->currentPage())->printSettingsEntry(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen() != nullptr; }));
    EXPECT_EQ(screen()->headerField()->text(), u"Corner Shop"_qs);
    EXPECT_EQ(screen()->taxRegField()->text(), QString());
}

TEST_F(PrintSettingsScreenTest, switchesDropDownPaperSizeAndLanguageStoreAtOnce)
{
    // Gives the page a language other than the default, so that one of the choices starts out as
    // chosen.
    prefs().setString(u"print_receipt_language"_qs, u"alwaysArabic"_qs);
    ASSERT_TRUE(open());
    auto *orderNumber = control<QCheckBox>("showOrderNumberSwitch");
    auto *autoPrint = control<QCheckBox>("autoPrintSwitch");
    ASSERT_TRUE(orderNumber && autoPrint);
    // Nothing is stored for either switch, so these are the defaults.
    EXPECT_TRUE(orderNumber->isChecked());
    EXPECT_FALSE(autoPrint->isChecked());

    // There is no tap on save in this test: each change has to be in the store as soon as the
    // click returns.
    click(orderNumber);
    EXPECT_EQ(prefs().string(u"print_show_order_number"_qs), std::optional(u"false"_qs));
    EXPECT_FALSE(orderNumber->isChecked());
    click(autoPrint);
    EXPECT_EQ(prefs().string(u"auto_print_after_sale"_qs), std::optional(u"true"_qs));

    QComboBox *printer = screen()->printerTypeBox();
    EXPECT_EQ(printer->currentText(), u"Bluetooth"_qs);
    printer->setFocus();
    // One step down from Bluetooth is usb, so this also depends on the order of the list.
    QTest::keyClick(printer, Qt::Key_Down);
    EXPECT_EQ(prefs().string(u"printer_type"_qs), std::optional(u"usb"_qs));
    EXPECT_EQ(scope.appScope().service<SettingsProviders>().printerTypeProvider().value(), PrinterType::usb);

    auto *mm58 = control<VChip>("paperSize58");
    auto *mm80 = control<VChip>("paperSize80");
    ASSERT_TRUE(mm58 && mm80);
    EXPECT_TRUE(mm58->isSelected());
    click(mm80);
    EXPECT_EQ(prefs().string(u"print_paper_size"_qs), std::optional(u"mm80"_qs));
    EXPECT_TRUE(mm80->isSelected());
    EXPECT_FALSE(mm58->isSelected());

    // The chosen language, tapped again, is written again (here over a store that lost it).
    auto *arabic = control<QAbstractButton>("receiptLanguage:alwaysArabic");
    auto *english = control<QAbstractButton>("receiptLanguage:alwaysEnglish");
    ASSERT_TRUE(arabic && english);
    // The holder keeps alwaysArabic when the key is removed below, so only a fresh write can bring
    // the key back.
    EXPECT_TRUE(arabic->property("chosen").toBool());
    prefs().remove(u"print_receipt_language"_qs);
    click(arabic);
    EXPECT_EQ(prefs().string(u"print_receipt_language"_qs), std::optional(u"alwaysArabic"_qs));
    click(english);
    EXPECT_EQ(prefs().string(u"print_receipt_language"_qs), std::optional(u"alwaysEnglish"_qs));
    EXPECT_TRUE(english->property("chosen").toBool());
    EXPECT_FALSE(arabic->property("chosen").toBool());
}

TEST_F(PrintSettingsScreenTest, removeShowsOnlyWithALogoAndEmptiesThePreview)
{
    // The page has to decode this for its preview, so it is a real picture and not just some
    // bytes.
    prefs().setString(settingsScreenLogoKey, QString::fromLatin1(pngOf({200, 80}).toBase64()));
    ASSERT_TRUE(open());
    EXPECT_TRUE(showsLogo());
    ASSERT_TRUE(screen()->removeButton()->isVisible());

    click(screen()->removeButton());

    EXPECT_FALSE(showsLogo());
    // The button goes away with the logo, without the page being opened again.
    EXPECT_FALSE(screen()->removeButton()->isVisible());
    EXPECT_FALSE(prefs().contains(settingsScreenLogoKey));
    EXPECT_EQ(snack(), u"Logo removed"_qs);
}

TEST_F(PrintSettingsScreenTest, anUploadedPictureIsFittedAndKeptAsTheLogo)
{
    ASSERT_TRUE(open());
    EXPECT_FALSE(showsLogo());
    EXPECT_FALSE(screen()->removeButton()->isVisible());

    // Set before the click, because the picker reads it at that moment.
    picked = fixture("shop_logo.png");
    click(screen()->uploadButton());
    // The file is read and fitted in the background, so the message arrives some time after the
    // click. On a timeout the message shown instead is printed.
    ASSERT_TRUE(waitUntil([&] { return snack() == u"Logo uploaded successfully"; })) << snack().toStdString();

    // The 1200 × 400 picture with a clear background is halved and stays a PNG.
    const std::optional<QString> stored = prefs().string(settingsScreenLogoKey);
    ASSERT_TRUE(stored);
    // The store holds base64 text; decoding it gives back the picture file itself.
    const QByteArray bytes = QByteArray::fromBase64(stored->toLatin1());
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(600, 200));
    // The first bytes of a PNG file. The halving comes from the smaller of 600/1200 and 300/400,
    // which is 0.5.
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    // The holder and the store must agree on the same bytes.
    EXPECT_EQ(print().logoProvider().value(), std::optional(bytes));
    EXPECT_TRUE(showsLogo());
    EXPECT_TRUE(screen()->removeButton()->isVisible());
}

TEST_F(PrintSettingsScreenTest, aPickedFileThatIsNoPictureIsRefusedAndTheLogoStays)
{
    const QByteArray logo = pngOf({200, 80});
    prefs().setString(settingsScreenLogoKey, QString::fromLatin1(logo.toBase64()));
    ASSERT_TRUE(open());

    // Has the name of a PNG but is refused for its content.
    picked = fixture("not_a_logo.png");
    click(screen()->uploadButton());
    // Waits for any message, so that a wrong one is reported by the comparison below and not as a
    // timeout.
    ASSERT_TRUE(waitUntil([&] { return !snack().isEmpty(); }));

    EXPECT_EQ(snack(), u"This file is not a picture. Choose a PNG or JPEG image."_qs);
    EXPECT_EQ(VSnackBar::shown(window.get())->kind(), VSnackBarKind::error);
    EXPECT_EQ(prefs().string(settingsScreenLogoKey), std::optional(QString::fromLatin1(logo.toBase64())));
    // The refusal reaches neither the holder nor the store: both still have the earlier logo.
    EXPECT_EQ(print().logoProvider().value(), std::optional(logo));
    EXPECT_TRUE(showsLogo());

    // Picking nothing changes nothing and says nothing.
    VSnackBar::clear(window.get());
    // An empty choice stands for a dialog closed without picking. The earlier bar is cleared
    // first, or its text would still be found below.
    picked.reset();
    click(screen()->uploadButton());
    // No message is expected, so there is nothing to wait for; the pending events are simply run.
    QCoreApplication::processEvents();
    EXPECT_EQ(snack(), QString());
    EXPECT_EQ(print().logoProvider().value(), std::optional(logo));
}

TEST_F(PrintSettingsScreenTest, theTextsFollowTheInterfaceLanguage)
{
    struct Case
    {
        // The direction is given separately because setting the language here does not stand in
        // for setting the layout direction.
        const char *language;
        Qt::LayoutDirection direction;
        QString title;
        QString entry;
        QString saved;
    } const cases[] = {
        {"en", Qt::LeftToRight, u"Print Settings"_qs, u"Print Settings"_qs, u"Settings saved"_qs},
        {"ar", Qt::RightToLeft, u"إعدادات الطباعة"_qs, u"إعدادات الطباعة"_qs, u"تم حفظ الإعدادات"_qs},
    };
    for (const Case &c : cases) {
        // Both are set before the page is opened, so it is built in this language and direction.
        AppLocalizations::setActive(QString::fromLatin1(c.language));
        QGuiApplication::setLayoutDirection(c.direction);
        ASSERT_TRUE(open()) << c.language;
        EXPECT_EQ(control<VText>("printSettingsTitle")->text(), c.title) << c.language;
        EXPECT_EQ(screen()->layoutDirection(), c.direction) << c.language;
        click(screen()->saveButton());
        EXPECT_EQ(snack(), c.saved) << c.language;
        // Goes back so that the entry on the settings page can be read, and so that the next round
        // starts from there.
        back();
        EXPECT_EQ(router->currentPage()->findChild<VText *>(u"printSettingsEntryTitle"_qs)->text(), c.entry)
            << c.language;
    }
}
