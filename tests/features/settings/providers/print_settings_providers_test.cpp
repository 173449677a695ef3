/*
 * Runs the settings holders over a store kept in memory and compares what they show with what the
 * store contains. The loading tests fill the store first and then make the holders. The change
 * tests call a setter and use a hook in the store to look at the holders at the moment of writing.
 * Both rest on snapshot, which turns the holders' values into one map of texts that can be
 * compared whole with freshStart.
 */
#include "features/settings/providers/print_settings_providers.h"
#include "features/settings/providers/settings_providers.h"

#include "test_scope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <map>

// The receipt's settings and the printer settings as a fresh start reads them from the store,
// and what each change leaves there.

namespace {

// The logo is stored as base64 text because the store takes strings; a missing key means there is
// no logo.
const QString logoKey = u"print_logo_base64"_qs;

// The store in memory; each write first runs the hook, so a test can see what the holders show
// at the moment their value is written.
class MemoryPreferences : public Preferences
{
public:
    // A missing key gives nullopt, which is not the same as a stored empty string. The empty
    // currency symbol below relies on that difference.
    std::optional<QString> string(const QString &key) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    void setString(const QString &key, const QString &value) override
    {
        // An empty std::function throws when called, so the hook is tested first. The hook runs
        // before the map changes and still sees the old entry there; it must not write to this
        // store itself, or it would call itself again.
        if (beforeWrite)
            beforeWrite();
        values[key] = value;
    }
    // The hook runs here as well, whether or not the key is present.
    void remove(const QString &key) override
    {
        if (beforeWrite)
            beforeWrite();
        values.erase(key);
    }
    bool contains(const QString &key) const override { return values.count(key) > 0; }

    // Open to the tests, so they can plant entries without setting off the hook and compare the
    // entire store afterwards.
    std::map<QString, QString> values;
    std::function<void()> beforeWrite;
};

// Every value the holders give, one line each, so a table case names only what differs from a
// fresh store.
std::map<QString, QString> snapshot(PrintSettingsProviders &print, SettingsProviders &settings)
{
    // Flags become "on" and "off" here, while the store spells them "true" and "false"; the tables
    // below use both spellings.
    const auto flag = [](BoolNotifier &n) { return n.value() ? u"on"_qs : u"off"_qs; };
    // Latin-1 turns each byte into one character, so picture bytes can stand in a text map: the
    // byte 0x89 becomes U+0089. An absent logo is shown as "none".
    const auto &logo = print.logoProvider().value();
    return {
        {u"header"_qs, print.receiptHeaderProvider().value()},
        {u"footer"_qs, print.receiptFooterProvider().value()},
        {u"taxRegNumber"_qs, print.taxRegNumberProvider().value()},
        {u"currencySymbol"_qs, print.currencySymbolProvider().value()},
        {u"logo"_qs, logo ? QString::fromLatin1(*logo) : u"none"_qs},
        {u"showLogo"_qs, flag(print.showLogoProvider())},
        {u"showOrderNumber"_qs, flag(print.showOrderNumberProvider())},
        {u"showDate"_qs, flag(print.showDateProvider())},
        {u"showCustomerName"_qs, flag(print.showCustomerNameProvider())},
        {u"showTaxNumber"_qs, flag(print.showTaxNumberProvider())},
        {u"showPaymentDetails"_qs, flag(print.showPaymentDetailsProvider())},
        {u"language"_qs, receiptLanguageName(print.receiptLanguageProvider().value())},
        {u"paperSize"_qs, paperSizeName(print.paperSizeProvider().value())},
        {u"printerType"_qs, printerTypeName(settings.printerTypeProvider().value())},
        {u"autoPrint"_qs, settings.autoPrintProvider().value() ? u"on"_qs : u"off"_qs},
    };
}

// What the holders give over an empty store. The maps are compared whole, so a row added to
// snapshot needs its row here too. The show flags start on and automatic printing starts off.
const std::map<QString, QString> freshStart = {
    {u"header"_qs, QString()},           {u"footer"_qs, QString()},
    {u"taxRegNumber"_qs, QString()},     {u"currencySymbol"_qs, QString()},
    {u"logo"_qs, u"none"_qs},            {u"showLogo"_qs, u"on"_qs},
    {u"showOrderNumber"_qs, u"on"_qs},   {u"showDate"_qs, u"on"_qs},
    {u"showCustomerName"_qs, u"on"_qs},  {u"showTaxNumber"_qs, u"on"_qs},
    {u"showPaymentDetails"_qs, u"on"_qs}, {u"language"_qs, u"followApp"_qs},
    {u"paperSize"_qs, u"mm58"_qs},       {u"printerType"_qs, u"bluetooth"_qs},
    {u"autoPrint"_qs, u"off"_qs},
};

} // namespace

TEST(PrintSettingsLoading, aStartReadsEveryKeyAndFallsBackOnWhatItCannotRead)
{
    struct Case
    {
        const char *what;
        // Keys and texts as the store has them. A value that cannot be read, such as MM80, wifi or
        // an empty logo text, gives the default and no error. "not base64 at all!" has blanks and
        // an exclamation mark outside the base64 alphabet; the expected "none" needs a decoder
        // that refuses them, as one that skips them would still produce bytes.
        std::map<QString, QString> stored;
        // Uses the row names of snapshot, not the store's keys. An empty map means the stored text
        // changed nothing.
        std::map<QString, QString> differs;
    } const cases[] = {
        {"an empty store", {}, {}},
        {"a language by its name", {{u"print_receipt_language"_qs, u"alwaysEnglish"_qs}},
         {{u"language"_qs, u"alwaysEnglish"_qs}}},
        {"a language no value is named", {{u"print_receipt_language"_qs, u"English"_qs}}, {}},
        {"80 mm paper", {{u"print_paper_size"_qs, u"mm80"_qs}}, {{u"paperSize"_qs, u"mm80"_qs}}},
        {"80 mm in capitals is not its name", {{u"print_paper_size"_qs, u"MM80"_qs}}, {}},
        {"a logo in base64", {{logoKey, QString::fromLatin1(QByteArray("\x89PNG-bytes").toBase64())}},
         {{u"logo"_qs, u"\u0089PNG-bytes"_qs}}},
        {"a logo text that is not base64", {{logoKey, u"not base64 at all!"_qs}}, {}},
        {"an empty logo text", {{logoKey, QString()}}, {}},
        {"a printer type no value is named", {{u"printer_type"_qs, u"wifi"_qs}}, {}},
        {"the usb printer", {{u"printer_type"_qs, u"usb"_qs}}, {{u"printerType"_qs, u"usb"_qs}}},
        {"texts kept as typed, blanks and lines included",
         {{u"print_receipt_header"_qs, u" Corner Shop\nRiyadh"_qs}, {u"print_currency_symbol"_qs, u"ر.س"_qs}},
         {{u"header"_qs, u" Corner Shop\nRiyadh"_qs}, {u"currencySymbol"_qs, u"ر.س"_qs}}},
        {"flags turned off and automatic printing on",
         {{u"print_show_logo"_qs, u"false"_qs}, {u"print_show_date"_qs, u"false"_qs},
          {u"auto_print_after_sale"_qs, u"true"_qs}},
         {{u"showLogo"_qs, u"off"_qs}, {u"showDate"_qs, u"off"_qs}, {u"autoPrint"_qs, u"on"_qs}}},
    };
    for (const Case &c : cases) {
        MemoryPreferences prefs;
        // Filled before the holders are made, as the store would be at a program start.
        prefs.values = c.stored;

        PrintSettingsProviders print(prefs);
        SettingsProviders settings(prefs);

        // A copy for each case, so one case's differences do not reach the next.
        std::map<QString, QString> expected = freshStart;
        // A misspelt row name would add a row instead of replacing one, and the comparison below
        // would fail.
        for (const auto &[name, value] : c.differs)
            expected[name] = value;
        EXPECT_EQ(snapshot(print, settings), expected) << c.what;
        // Loading writes nothing back: a text it could not read stays as it was.
        EXPECT_EQ(prefs.values, c.stored) << c.what;
    }
}

TEST(PrintSettingsLoading, theScopeServiceHasTheStoredValuesAtItsFirstUse)
{
    TestScope scope;
    // Both values are written before either service is asked for, because the holders take them
    // from the store at first use.
    scope.preferences().setString(u"print_receipt_header"_qs, u"Corner Shop"_qs);
    scope.preferences().setString(u"printer_type"_qs, u"network"_qs);

    EXPECT_EQ(scope.appScope().service<PrintSettingsProviders>().receiptHeaderProvider().value(), u"Corner Shop"_qs);
    EXPECT_EQ(scope.appScope().service<SettingsProviders>().printerTypeProvider().value(), PrinterType::network);
    // Kept for the scope: the same holder every time.
    EXPECT_EQ(&scope.appScope().service<PrintSettingsProviders>().logoProvider(),
              &scope.appScope().service<PrintSettingsProviders>().logoProvider());
}

TEST(PrintSettingsChanges, everySetterShowsItsValueAtOnceAndThenStoresIt)
{
    using Change = std::function<void(PrintSettingsProviders &, SettingsProviders &)>;
    using Holder = std::function<QObject *(PrintSettingsProviders &, SettingsProviders &)>;
    // The length is given because of the zero byte in the middle: 4 + 1 + 5 = 10. Without it the
    // array would end after "logo".
    const QByteArray logo("logo\0bytes", 10);
    struct Case
    {
        const char *what;
        // Gives the object whose changed() signal is counted; change then calls the setter on that
        // same holder.
        Holder holder;
        Change change;
        QString key;
        // The exact text expected under key. For the emptied currency symbol it is an empty
        // string: the key stays in the store.
        QString stored;
        // The row of snapshot to look at, with shown as the text expected there. This can differ
        // from the stored text, as "off" does from "false".
        QString shownName;
        QString shown;
    } const cases[] = {
        {"header", [](auto &p, auto &) -> QObject * { return &p.receiptHeaderProvider(); },
         [](auto &p, auto &) { p.receiptHeaderProvider().setValue(u"  Shop  "_qs); }, u"print_receipt_header"_qs,
         u"  Shop  "_qs, u"header"_qs, u"  Shop  "_qs},
        {"an empty currency symbol", [](auto &p, auto &) -> QObject * { return &p.currencySymbolProvider(); },
         [](auto &p, auto &) { p.currencySymbolProvider().setValue(QString()); }, u"print_currency_symbol"_qs,
         QString(), u"currencySymbol"_qs, QString()},
        {"a show flag", [](auto &p, auto &) -> QObject * { return &p.showCustomerNameProvider(); },
         [](auto &p, auto &) { p.showCustomerNameProvider().toggle(); }, u"print_show_customer_name"_qs,
         u"false"_qs, u"showCustomerName"_qs, u"off"_qs},
        {"the logo", [](auto &p, auto &) -> QObject * { return &p.logoProvider(); },
         [logo](auto &p, auto &) { p.logoProvider().setLogo(logo); }, logoKey,
         QString::fromLatin1(logo.toBase64()), u"logo"_qs, QString::fromLatin1(logo)},
        {"the language", [](auto &p, auto &) -> QObject * { return &p.receiptLanguageProvider(); },
         [](auto &p, auto &) { p.receiptLanguageProvider().setLanguage(ReceiptLanguage::alwaysArabic); },
         u"print_receipt_language"_qs, u"alwaysArabic"_qs, u"language"_qs, u"alwaysArabic"_qs},
        {"the paper size", [](auto &p, auto &) -> QObject * { return &p.paperSizeProvider(); },
         [](auto &p, auto &) { p.paperSizeProvider().setSize(ThermalPaperSize::mm80); }, u"print_paper_size"_qs,
         u"mm80"_qs, u"paperSize"_qs, u"mm80"_qs},
        {"the printer type", [](auto &, auto &s) -> QObject * { return &s.printerTypeProvider(); },
         [](auto &, auto &s) { s.printerTypeProvider().setType(PrinterType::network); }, u"printer_type"_qs,
         u"network"_qs, u"printerType"_qs, u"network"_qs},
        {"automatic printing", [](auto &, auto &s) -> QObject * { return &s.autoPrintProvider(); },
         [](auto &, auto &s) { s.autoPrintProvider().toggle(); }, u"auto_print_after_sale"_qs, u"true"_qs,
         u"autoPrint"_qs, u"on"_qs},
    };
    for (const Case &c : cases) {
        // A new store and new holders for each case, so every setter starts from the defaults and
        // each signal count from zero.
        MemoryPreferences prefs;
        PrintSettingsProviders print(prefs);
        SettingsProviders settings(prefs);
        // The holder is known only as a QObject here, so the signal has to be named by text; the
        // typed form would need the concrete class.
        QSignalSpy changed(c.holder(print, settings), SIGNAL(changed()));
        // Gets two entries for each write: the value shown and the number of signals so far.
        // Comparing the whole list with one pair therefore also proves that the store was written
        // once.
        QStringList atWrite;
        prefs.beforeWrite = [&] {
            // The count goes in as text so that it fits the same list as the value.
            atWrite << snapshot(print, settings)[c.shownName] << QString::number(changed.count());
        };

        c.change(print, settings);

        // Readers saw the new value, and were told of it, before the store took it.
        EXPECT_EQ(atWrite, (QStringList{c.shown, u"1"_qs})) << c.what;
        // Counted again after the write: storing the value must not announce it a second time.
        EXPECT_EQ(changed.count(), 1) << c.what;
        EXPECT_EQ(prefs.string(c.key), std::optional(c.stored)) << c.what;
        // The hook refers to print, settings and atWrite, and its work is done, so it is taken off
        // before the second start.
        prefs.beforeWrite = {};
        // A later start reads what was stored.
        PrintSettingsProviders again(prefs);
        SettingsProviders settingsAgain(prefs);
        EXPECT_EQ(snapshot(again, settingsAgain)[c.shownName], c.shown) << c.what;
    }
}

TEST(PrintSettingsChanges, removingTheLogoDeletesItsKeySoALaterStartHasNone)
{
    MemoryPreferences prefs;
    // Put straight into the map, so the logo is already there when the holders are made.
    prefs.values[logoKey] = QString::fromLatin1(QByteArray("old logo").toBase64());
    PrintSettingsProviders print(prefs);
    // Without a loaded logo the removal below would prove nothing.
    ASSERT_TRUE(print.logoProvider().value());

    print.logoProvider().removeLogo();

    EXPECT_FALSE(print.logoProvider().value());
    // The key has to be gone, not left with an empty text.
    EXPECT_FALSE(prefs.contains(logoKey));
    // The temporary holders live until the end of this statement, long enough for the value to be
    // read.
    EXPECT_FALSE(PrintSettingsProviders(prefs).logoProvider().value());
}

TEST(PrintSettingsChanges, twoTogglesStoreTheStartingValueAgain)
{
    MemoryPreferences prefs;
    PrintSettingsProviders print(prefs);
    SettingsProviders settings(prefs);

    // Goes on, off, on. The store had no such key before and ends with "true", so a value equal to
    // the default is written out too.
    print.showTaxNumberProvider().toggle();
    print.showTaxNumberProvider().toggle();
    // Goes off, on, off and leaves "false" in the store.
    settings.autoPrintProvider().toggle();
    settings.autoPrintProvider().toggle();

    EXPECT_TRUE(print.showTaxNumberProvider().value());
    EXPECT_EQ(prefs.string(u"print_show_tax_number"_qs), std::optional(u"true"_qs));
    EXPECT_FALSE(settings.autoPrintProvider().value());
    EXPECT_EQ(prefs.string(u"auto_print_after_sale"_qs), std::optional(u"false"_qs));
}
