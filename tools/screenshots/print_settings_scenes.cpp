/*
 * Registers scenes of the settings page and of the print settings page reached from it.
 * Preferences are written first and the shell is built after them, so the page finds the shop's
 * texts when it loads. Once the window is shown, a second step waits for the settings screen,
 * pushes the print settings route through its router and, for one scene, scrolls to the foot.
 * Waiting is done by polling for a screen object under the window, with a time limit.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/storage/preferences.h"
#include "features/settings/ui/screens/print_settings_screen.h"
#include "features/settings/ui/screens/settings_screen.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {

// Polls the condition for up to 3000 ms and gives up silently, so callers must still cope with a
// missing widget. The ten extra passes afterwards let layout and painting catch up with whatever
// made the condition true.
void settleUntil(const std::function<bool()> &ready)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 3000 && !ready())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// A shop's mark on a clear ground, as a logo file would bring it.
QByteArray shopLogo()
{
    // The mark is placed by hand: the square spans 8 to 136 across and 16 to 144 down, so its
    // centre is (72, 80), which is also the centre of the 56-pixel circle. The text box starts at
    // 156, 20 pixels right of the square, and ends at 476, inside the 480-pixel width.
    QImage image(480, 160, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x0E, 0x8C, 0x7C));
    painter.drawRoundedRect(QRectF(8, 16, 128, 128), 28, 28);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(44, 52, 56, 56));
    painter.setPen(QColor(0x1A, 0x16, 0x13));
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(54);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(156, 16, 320, 128), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Corner"));
    // Ends the drawing before the image is read for encoding.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The texts a shop would have typed, in the scene's language.
void seedPrintSettings(SceneContext &context, bool withLogo)
{
    Preferences &prefs = context.scope.preferences();
    const bool arabic = context.language == u"ar";
    prefs.setString(QStringLiteral("print_receipt_header"),
                    arabic ? QStringLiteral("متجر الزاوية\nحي النخيل، الرياض") : QStringLiteral("Corner Shop\nPalm District, Riyadh"));
    prefs.setString(QStringLiteral("print_receipt_footer"),
                    arabic ? QStringLiteral("شكراً لزيارتكم") : QStringLiteral("Thank you for shopping with us"));
    prefs.setString(QStringLiteral("print_currency_symbol"), arabic ? QStringLiteral("ر.س") : QStringLiteral("SAR"));
    prefs.setString(QStringLiteral("print_tax_reg_number"), QStringLiteral("300012345600003"));
    prefs.setString(QStringLiteral("print_paper_size"), QStringLiteral("mm80"));
    prefs.setString(QStringLiteral("printer_type"), QStringLiteral("usb"));
    prefs.setBoolean(QStringLiteral("auto_print_after_sale"), true);
    prefs.setBoolean(QStringLiteral("print_show_customer_name"), false);
    // The logo is kept as base64 text because the preference holds a string. Without a logo the
    // key is left unwritten.
    if (withLogo)
        prefs.setString(QStringLiteral("print_logo_base64"), QString::fromLatin1(shopLogo().toBase64()));
}

// The settings page, then its print settings entry tapped.
void openPrintSettings(QWidget &window)
{
    settleUntil([&] { return window.findChild<SettingsScreen *>() != nullptr; });
    // If the wait ran out, settings is null, no route is pushed, and the wait below runs to its
    // limit as well.
    auto *settings = window.findChild<SettingsScreen *>();
    if (Router *router = settings ? Router::of(settings) : nullptr)
        (void)router->push(SettingsScreen::printSettingsPath);
    settleUntil([&] { return window.findChild<PrintSettingsScreen *>() != nullptr; });
}

// The same page scrolled to its foot: the printer and the receipt's language.
void openPrintSettingsAtFoot(QWidget &window)
{
    openPrintSettings(window);
    auto *screen = window.findChild<PrintSettingsScreen *>();
    // The scroll range is known once the page has been laid out, which the waiting in
    // openPrintSettings allows for.
    if (auto *scroll = screen ? screen->findChild<QScrollArea *>() : nullptr)
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    // The condition is true at once, so just the ten trailing passes run, enough to repaint at the
    // new position.
    settleUntil([] { return true; });
}

// Returns the setup function for a scene. withLogo is captured by value because the function is
// called after this one has returned.
std::function<QWidget *(SceneContext &)> printSettings(bool withLogo)
{
    return [withLogo](SceneContext &context) {
        seedPrintSettings(context, withLogo);
        return shellAt(context, QStringLiteral("/settings"));
    };
}

} // namespace

// The settings page with its way to the print settings, and the print settings of a shop that
// has typed its texts, with and without a logo.
void registerPrintSettingsScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("settings"),
                  [](SceneContext &context) { return shellAt(context, QStringLiteral("/settings")); },
                  [](QWidget &window) {
                      settleUntil([&] { return window.findChild<SettingsScreen *>() != nullptr; });
                  }});
    registry.add({QStringLiteral("print-settings"), printSettings(false), openPrintSettings});
    registry.add({QStringLiteral("print-settings-logo"), printSettings(true), openPrintSettings});
    registry.add({QStringLiteral("print-settings-printer"), printSettings(false), openPrintSettingsAtFoot});
}
