/*
 * Lets the user print a finished receipt through one of two tiles, or skip printing, in a modal
 * panel. The widgets are built once. After that the flags for printing, scanning and closed,
 * together with the error text, are the whole state, and showState() copies them onto the widgets
 * after a change. A tap starts a coroutine that sets its flag, shows it, waits for the print
 * service and then checks that the dialog still exists and is open before touching it again. A
 * completed print closes the dialog; a failure or a cancelled print leaves it open for another
 * choice.
 */
#include "features/pos/ui/widgets/print_dialog.h"

#include "core/app_scope.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/pos/data/print_service.h"
#include "features/pos/data/thermal_printer_service.h"
#include "features/pos/ui/widgets/interface_messages.h"
#include "features/pos/ui/widgets/print_messages.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_dialog_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>

namespace {

constexpr int padding = 24;
constexpr int titleIcon = 22;
constexpr int titleGap = 16;
constexpr int tileGap = 10;
constexpr int errorGap = 12;
constexpr int skipGap = 8;

constexpr int printTileHeight = 64;
constexpr int tileIconEdge = 40;
constexpr int tileGlyph = 20;
constexpr int tileMarkEdge = 18;
constexpr qreal spinnerStroke = 2;
// Degrees of the ring that are drawn; the remaining quarter is the gap that makes the turning
// visible.
constexpr int spinnerSweep = 270;
constexpr std::chrono::milliseconds spinnerPeriod{1000};

// Draws one glyph in the given square.
using GlyphPainter = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// The icon is captured by value because the tile keeps the returned function and calls it on later
// paints.
GlyphPainter glyph(VIconData icon)
{
    return [icon](QPainter &painter, const QRectF &box, const QColor &color) {
        VIcons::paint(painter, icon, box, color);
    };
}

// The Bluetooth rune, drawn in the line set's manner on its 24 grid.
void paintBluetooth(QPainter &painter, const QRectF &box, const QColor &color)
{
    // Scales grid units to the box: in the tile's 20 pixel glyph box one unit is 20 / 24, about
    // 0.83, so the top of the spine at (12, 2.5) lands about 10 across and 2.1 down.
    const qreal unit = box.width() / VIcons::grid;
    const auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * unit, box.top() + y * unit); };
    QPainterPath rune;
    // One unbroken line draws the whole rune: down across to the lower right, in to the foot, up
    // the spine, out to the upper right and down across to the lower left. The round joins
    // therefore fall on its corners.
    rune.moveTo(at(7, 7));
    rune.lineTo(at(17, 16.5));
    rune.lineTo(at(12, 21.5));
    rune.lineTo(at(12, 2.5));
    rune.lineTo(at(17, 7.5));
    rune.lineTo(at(7, 17));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, AppStroke::icon, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(rune);
    painter.restore();
}

// The error box: the error icon and the message on the soft error tint.
class ErrorBox : public QWidget
{
public:
    // Takes the text over as a child, while the dialog keeps its own pointer to change the words.
    // The colouring comes last because it needs both the icon and the text in place.
    ErrorBox(VText *text, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        m_icon = new VIcon(VIcons::alert, 18, this);
        row->addWidget(m_icon, 0, Qt::AlignTop);
        text->setParent(this);
        row->addWidget(text, 1);
        m_text = text;
        recolour();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half pixel inset centres the one pixel outline on whole pixels and keeps it inside
        // the widget, where it would otherwise be cut at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::largeTile,
                            AppRadius::largeTile);
        const VIconTileColors colours = VIconTile::resolve(VIconTileTone::dangerSoft, AppTheme::brightnessOf(this));
        painter.fillPath(path, colours.background);
        painter.strokePath(path, QPen(AppColors::withOpacity(colours.foreground, 0.3), 1));
    }
    // The background is resolved anew in paintEvent(), but the icon and the text store their
    // colour, so a change of theme has to be passed on to them.
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            recolour();
    }

private:
    void recolour()
    {
        const QColor ink = VIconTile::resolve(VIconTileTone::dangerSoft, AppTheme::brightnessOf(this)).foreground;
        m_icon->setColor(ink);
        VTextStyle style;
        style.color = ink;
        m_text->setStyle(style);
    }

    VIcon *m_icon = nullptr;
    VText *m_text = nullptr;
};

} // namespace

// One way to print: its icon on a soft tile, its title with an optional line under it, and at
// its end a spinner while busy, else a chevron pointing onward. A tile without an action does
// nothing on a tap. A busy tile keeps its full colours even while it refuses taps.
class PrintDialog::OptionTile : public VButtonSurface
{
public:
    // The spinner is a child of the tile and goes with it. It only drives repaints: each step of
    // its value calls update(), and paintContent() reads the current angle from it.
    OptionTile(GlyphPainter icon, const QString &title, QWidget *parent)
        : VButtonSurface(parent), m_icon(std::move(icon)), m_title(title), m_spinner(new QVariantAnimation(this))
    {
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_spinner->setStartValue(0.0);
        m_spinner->setEndValue(360.0);
        m_spinner->setDuration(int(spinnerPeriod.count()));
        // Minus one loops until stop() is called, since how long a print or a scan takes is not
        // known beforehand.
        m_spinner->setLoopCount(-1);
        connect(m_spinner, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (m_onTap && isEnabled())
                m_onTap();
        });
        // Gives the "busy" property a value from the start, before the dialog first shows its
        // state.
        setBusy(false);
    }

    // An empty function takes the action away: hasAction() turns false, so the cursor and the look
    // are refreshed along with it.
    void setOnTap(std::function<void()> action)
    {
        m_onTap = std::move(action);
        refreshCursor();
        refreshLook(false);
    }
    // May be called again with the same value, as showState() does. Starting an animation that
    // already runs does nothing, so the spinner does not jump back when a second scan begins.
    void setBusy(bool busy)
    {
        m_busy = busy;
        setProperty("busy", busy);
        if (busy)
            m_spinner->start();
        else
            m_spinner->stop();
        refreshCursor();
        update();
    }
    void setSubtitle(const std::optional<QString> &subtitle)
    {
        m_subtitle = subtitle;
        // The property is an empty string both for no subtitle and for an empty one; m_subtitle
        // keeps them apart, and painting reserves a second line whenever it holds a value.
        setProperty("subtitle", subtitle.value_or(QString()));
        update();
    }
    QString title() const { return m_title; }

    // Resolved from the current brightness at each call, so no colour is stored that a theme
    // change could leave stale.
    VButtonSpec look() const override
    {
        const Brightness b = AppTheme::brightnessOf(this);
        return {AppColors::pick(b, AppColors::white, AppColors::darkCard),
                AppColors::pick(b, AppColors::paper2, AppColors::darkLine),
                AppColors::pick(b, AppColors::ink, AppColors::paper2), AppColors::pick(b, AppColors::line, AppColors::darkLine)};
    }
    VButtonDims dims() const override { return {14, 12, AppRadius::largeTile, 14, tileGlyph, 12, printTileHeight}; }
    QSize sizeHint() const override { return {280, printTileHeight}; }
    QSize minimumSizeHint() const override { return {160, printTileHeight}; }

protected:
    bool hasAction() const override { return bool(m_onTap); }
    // showState() disables the A4 tile during its own print, and being busy is what keeps it from
    // fading then. An idle thermal tile, disabled at the same moment, does fade.
    bool looksDisabled() const override { return !isEnabled() && !m_busy; }

    void paintContent(QPainter &painter, const QRectF &content, const VButtonSpec &look) override
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const Brightness b = AppTheme::brightnessOf(this);
        // Everything is laid out from the start edge, then mirrored on a right-to-left page.
        const auto place = [&](qreal start, qreal top, qreal width, qreal height) {
            // With content from 14 to 314, the 40 wide icon at start 0 has its left edge at 14, or
            // at 314 - 0 - 40 = 274 when mirrored.
            const qreal left = rtl ? content.right() - start - width : content.left() + start;
            return QRectF(left, top, width, height);
        };
        // Set before anything is drawn, so the icon, both texts and the mark fade together.
        if (looksDisabled())
            painter.setOpacity(0.5);

        const VIconTileColors tile = VIconTile::resolve(VIconTileTone::accentSoft, b);
        const QRectF iconBox = place(0, content.center().y() - tileIconEdge / 2.0, tileIconEdge, tileIconEdge);
        QPainterPath tilePath;
        tilePath.addRoundedRect(iconBox, VIconTile::radiusFor(tileIconEdge), VIconTile::radiusFor(tileIconEdge));
        painter.fillPath(tilePath, tile.background);
        QRectF glyphBox(0, 0, tileGlyph, tileGlyph);
        glyphBox.moveCenter(iconBox.center());
        m_icon(painter, glyphBox, tile.foreground);

        const qreal textStart = tileIconEdge + 12;
        // Leaves 12 pixels between the text and the mark: content 300 wide gives 300 - 52 - 12 -
        // 18 = 218. The floor of zero keeps a very narrow tile from getting a negative width.
        const qreal textWidth = std::max<qreal>(0, content.width() - textStart - 12 - tileMarkEdge);
        const AppTextStyle titleStyle = AppTextStyle::sans(14, 600, look.foreground);
        const AppTextStyle subtitleStyle =
            AppTextStyle::sans(12, 400, AppColors::pick(b, AppColors::muted, AppColors::darkInk2));
        const qreal titleHeight = titleStyle.lineHeightPx();
        const qreal subtitleHeight = m_subtitle ? subtitleStyle.lineHeightPx() : 0;
        // Centres the title and subtitle as one block. With line heights of 20 and 16 it starts 18
        // above the middle; without a subtitle the title alone starts 10 above it, so the title
        // moves up when a scan adds its line.
        qreal top = content.center().y() - (titleHeight + subtitleHeight) / 2;
        const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const QStringList titleLines = VText::wrapLines(m_title, titleStyle.font(), direction, textWidth, 1);
        VText::paintLines(painter, place(textStart, top, textWidth, titleHeight), titleLines, titleStyle,
                          Qt::AlignLeading, direction);
        if (m_subtitle) {
            top += titleHeight;
            const QStringList lines = VText::wrapLines(*m_subtitle, subtitleStyle.font(), direction, textWidth, 1);
            VText::paintLines(painter, place(textStart, top, textWidth, subtitleHeight), lines, subtitleStyle,
                              Qt::AlignLeading, direction);
        }

        const QRectF mark =
            place(content.width() - tileMarkEdge, content.center().y() - tileMarkEdge / 2.0, tileMarkEdge, tileMarkEdge);
        if (m_busy) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(tile.foreground, spinnerStroke, Qt::SolidLine, Qt::RoundCap));
            // Half the pen's width plus one pixel keeps the round stroke inside the mark: 2 on
            // each side, which leaves an arc box of 14 in the 18 pixel mark.
            const qreal inset = spinnerStroke / 2 + 1;
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise. The minus sign
            // makes the ring turn clockwise: at 90 degrees the arc starts at -1440.
            const int start = -int(m_spinner->currentValue().toReal() * 16);
            painter.drawArc(mark.adjusted(inset, inset, -inset, -inset), start, spinnerSweep * 16);
            painter.restore();
        } else {
            const QColor chevron = AppColors::pick(b, AppColors::muted, AppColors::darkInk2);
            VIcons::paint(painter, rtl ? VIcons::chevLeft : VIcons::chevRight, mark, chevron);
        }
    }

private:
    GlyphPainter m_icon;
    QString m_title;
    std::optional<QString> m_subtitle;
    std::function<void()> m_onTap;
    // Kept apart from the enabled state, because a scanning tile is busy and still takes taps.
    bool m_busy = false;
    QVariantAnimation *m_spinner;
};

// The dialog is laid over the top-level window of `context`, not over `context` itself, and that
// window becomes its parent.
PrintDialog *PrintDialog::open(QWidget *context, AppScope &scope, ReceiptData receipt)
{
    if (!context)
        return nullptr;
    auto *dialog = new PrintDialog(context->window(), scope, std::move(receipt));
    dialog->present(dialog->m_a4);
    return dialog;
}

// The scope is held by reference and has to outlive the dialog, while the receipt is moved in and
// kept. build() must run first: showState() uses the widgets it creates without checking them.
PrintDialog::PrintDialog(QWidget *window, AppScope &scope, ReceiptData receipt)
    : VModalOverlay(window, maxWidth), m_scope(scope), m_receipt(std::move(receipt))
{
    setObjectName(QStringLiteral("printDialog"));
    build();
    showState();
}

PrintDialog::~PrintDialog() = default;

// Hides QObject::tr(), so texts in this class are given as an English and Arabic pair and not
// looked up in a translation file.
QString PrintDialog::tr(const QString &english, const QString &arabic) const
{
    return InterfaceMessages::pick(this, english, arabic);
}

// Creates the widgets and connects the taps, but leaves everything that depends on the state to
// showState(), including the handler of Skip.
void PrintDialog::build()
{
    auto *card = new VDialogCard(this);
    setPanel(card);
    card->setObjectName(QStringLiteral("printDialogPanel"));
    auto *column = new QVBoxLayout(card);
    // The margins come to 24, 20, 16 and 24. The two smaller ones bring the close button nearer to
    // the corner; the body adds 8 on its right, so the tiles are back at 24.
    column->setContentsMargins(padding, padding - 4, padding - 8, padding);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new VIcon(VIcons::print, titleIcon, AppTheme::of(this).colorScheme.primary, card));
    auto *title = new VText(tr(u"Print Options"_qs, u"خيارات الطباعة"_qs), AppTextStyle::sans(18, 700), card);
    title->setObjectName(QStringLiteral("printDialogTitle"));
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    titleRow->addWidget(title, 1);
    m_close = new VIconButton(VIcons::close, tr(u"Close"_qs, u"إغلاق"_qs), VButtonVariant::ghost, card);
    m_close->setObjectName(QStringLiteral("printDialogClose"));
    // Refuses during a print even if the button were still to fire. dismiss() itself has no such
    // check, because the barrier and Escape may close the dialog at any time.
    m_close->setOnPressed([this] {
        if (!m_printing)
            dismiss();
    });
    titleRow->addWidget(m_close);
    column->addLayout(titleRow);
    column->addSpacing(titleGap - 4);

    // The tiles and the rest keep to the content width; the close button sits closer to the edge.
    // They scroll under the title when the window is too short for them.
    auto *options = new QWidget(card);
    auto *body = new QVBoxLayout(options);
    body->setContentsMargins(0, 0, 8, 0);
    body->setSpacing(0);
    m_a4 = new OptionTile(glyph(VIcons::invoice), tr(u"A4 Printer"_qs, u"طابعة A4"_qs), options);
    m_a4->setObjectName(QStringLiteral("printDialogA4"));
    // The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on to its
    // end without anyone holding the task.
    m_a4->setOnTap([this] { printA4(); });
    body->addWidget(m_a4);
    body->addSpacing(tileGap);
    m_thermal = new OptionTile(paintBluetooth, tr(u"Thermal Printer"_qs, u"طابعة حرارية"_qs), options);
    m_thermal->setObjectName(QStringLiteral("printDialogThermal"));
    m_thermal->setOnTap([this] { scanThermal(); });
    body->addWidget(m_thermal);

    m_errorText = new VText(QString(), AppTextStyle::sans(13, 500).withLineHeight(1.5), options);
    m_errorText->setObjectName(QStringLiteral("printDialogErrorText"));
    m_errorBox = new ErrorBox(m_errorText, options);
    m_errorBox->setObjectName(QStringLiteral("printDialogError"));
    // This gap and the one after the box are fixed, so with the box hidden there are still 12 + 8
    // = 20 pixels between the thermal tile and Skip.
    body->addSpacing(errorGap);
    body->addWidget(m_errorBox);
    body->addSpacing(skipGap);

    m_skip = new VButton(tr(u"Skip"_qs, u"تخطي"_qs), VButtonVariant::ghost, VButtonSize::md, options);
    m_skip->setObjectName(QStringLiteral("printDialogSkip"));
    body->addWidget(m_skip, 0, Qt::AlignHCenter);
    column->addWidget(card->scrolling(options), 1);
}

// Brings the widgets in line with the flags and the error. It derives everything from them and may
// be called at any time after build(); code that changes one of them calls it afterwards.
void PrintDialog::showState()
{
    // A running A4 print holds everything but the barrier: the dialog waits for the system one.
    m_close->setEnabled(!m_printing);
    m_close->setColor(m_printing ? std::optional<QColor>(AppColors::faint) : std::nullopt);
    m_a4->setBusy(m_printing);
    m_a4->setEnabled(!m_printing);
    m_thermal->setBusy(m_scanning);
    m_thermal->setSubtitle(m_scanning ? std::optional<QString>(tr(u"Search for printers"_qs, u"البحث عن طابعات"_qs))
                                      : std::nullopt);
    // Only a print disables this tile. During a scan it stays open to taps, and another tap starts
    // the scan over.
    m_thermal->setEnabled(!m_printing);
    m_skip->setColor(m_printing ? std::optional<QColor>(AppColors::faint) : std::nullopt);
    // Skip is not disabled during a print; its handler is emptied instead, and set again once the
    // print has ended.
    if (m_printing)
        m_skip->setOnPressed({});
    else
        m_skip->setOnPressed([this] { dismiss(); });
    m_errorText->setText(m_error.value_or(QString()));
    m_errorBox->setVisible(m_error.has_value());
    // Last, because the error box coming or going changes how much height the content needs.
    place();
}

// Works during a print or a scan as well. The flag is set before anything else, so a slot of
// `closed` that calls back in here returns at once, and a waiting coroutine sees that it has
// nothing left to show.
void PrintDialog::dismiss()
{
    if (m_closed)
        return;
    m_closed = true;
    leave();
    emit closed();
}

// Ends in one of four ways: closed meanwhile, failed, not printed, or printed. Only the last one
// closes the dialog itself.
QCoro::Task<void> PrintDialog::printA4()
{
    if (m_printing || m_closed)
        co_return;
    // The dialog can be deleted during the wait, after which no member may be touched. This
    // pointer lives in the coroutine and turns null when that happens.
    QPointer<PrintDialog> self(this);
    m_printing = true;
    m_error.reset();
    // The controls about to refuse taps give up the keyboard too; Escape still reaches the dialog.
    setFocus(Qt::OtherFocusReason);
    showState();

    std::optional<PrintOutcome> outcome;
    std::optional<QString> failure;
    try {
        auto printing = m_scope.service<PrintService>().printA4(m_receipt);
        outcome = co_await printing;
    } catch (...) {
        // The reason is read inside the handler, while the exception is still the current one, and
        // acted on after it, once the dialog is known to exist.
        failure = ResponsiveContext::currentFailure(self);
    }
    // Closed during the wait (a tap on the barrier, Escape, the window gone): nothing more.
    if (!self || self->m_closed)
        co_return;
    if (failure) {
        m_error = PrintMessages::failed(InterfaceMessages::of(this).isEnglish(), *failure);
        m_printing = false;
        showState();
        co_return;
    }
    // A cancelled system dialog printed nothing: the choice stays open as it was.
    if (outcome != PrintOutcome::printed) {
        m_printing = false;
        showState();
        co_return;
    }
    // The window and the message are fetched before closing, since the dialog should not be relied
    // on afterwards. The window is guarded too, because a slot of `closed` could take it away.
    const QPointer<QWidget> window = parentWidget();
    const QString printed = PrintMessages::printed(InterfaceMessages::of(this).isEnglish());
    dismiss();
    if (window)
        VSnackBar::show(window, printed);
}

// Unlike printA4() it does not refuse while one of its own kind is running; the generation number
// decides which scan may report.
QCoro::Task<void> PrintDialog::scanThermal()
{
    if (m_printing || m_closed)
        co_return;
    QPointer<PrintDialog> self(this);
    // After two quick taps the scans hold 1 and 2. When the first returns, 1 no longer matches the
    // member's 2, so it leaves the spinner and the error alone, and the second one settles them.
    const int generation = ++m_scanGeneration;
    m_scanning = true;
    m_error.reset();
    showState();

    std::vector<PrinterDevice> found;
    std::optional<QString> failure;
    try {
        auto scan = m_scope.service<PrintService>().thermal().scanBluetoothPrinters();
        found = co_await scan;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // A later tap started a newer scan, which reports instead.
    if (!self || self->m_closed || generation != m_scanGeneration)
        co_return;
    m_scanning = false;
    // Tested before the empty list, because a scan that threw leaves the list empty too and would
    // otherwise be reported as finding no printer.
    if (failure)
        m_error = *failure;
    else if (found.empty())
        m_error = tr(u"No printer found"_qs, u"لم يتم العثور على طابعة"_qs);
    showState();
}

