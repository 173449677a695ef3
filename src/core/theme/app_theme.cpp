/*
 * Builds the light and dark themes from one set of mode-dependent colours and puts them on the
 * application. light() and dark() feed build(), of() keeps one finished copy of each, and apply()
 * installs the style, icon colour, font, style sheet and palette in that order. Painting code gets
 * no theme handed to it: it finds the right one again from the lightness of a palette's Window
 * colour, so palette() and brightnessOf() have to agree. The style sheet covers most standard
 * controls, while AppStyle paints the combo boxes, check boxes, radio buttons and scroll bars
 * itself.
 */
#include "core/theme/app_theme.h"

#include "core/theme/theme_mode_notifier.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cmath>
#include <optional>

// ---- Text styles -------------------------------------------------------------------------

AppTextStyle AppTextStyle::sans(qreal size, int weight, const QColor &color)
{
    AppTextStyle s;
    s.families = AppFonts::sans();
    s.size = size;
    s.weight = weight;
    s.color = color;
    return s;
}

// Starts from sans() and swaps only the families, so any default added to sans() reaches the
// monospaced styles too.
AppTextStyle AppTextStyle::mono(qreal size, int weight, const QColor &color)
{
    AppTextStyle s = sans(size, weight, color);
    s.families = AppFonts::mono();
    return s;
}

// Goes through sans(), so a style made from the type scale is in the sans families; a monospaced
// one has to come from mono().
AppTextStyle AppTextStyle::fromMetrics(const AppTypeMetrics &metrics, const QColor &color)
{
    AppTextStyle s = sans(metrics.size, metrics.weight, color);
    s.letterSpacing = metrics.letterSpacing;
    s.lineHeight = metrics.lineHeight;
    return s;
}

namespace {
// Shared body of the withX() methods: `style` arrives by value, so the one field is changed on a
// copy and the style the caller holds stays as it was. T is deduced from both the member pointer
// and the value, so the two types must match exactly; passing a float for a qreal field does not
// compile.
template <class T> AppTextStyle with(AppTextStyle style, T AppTextStyle::*field, const T &value)
{
    style.*field = value;
    return style;
}
} // namespace

AppTextStyle AppTextStyle::withColor(const QColor &c) const
{
    return with(*this, &AppTextStyle::color, c);
}
AppTextStyle AppTextStyle::withSize(qreal s) const
{
    return with(*this, &AppTextStyle::size, s);
}
AppTextStyle AppTextStyle::withWeight(int w) const
{
    return with(*this, &AppTextStyle::weight, w);
}
AppTextStyle AppTextStyle::withLetterSpacing(qreal spacing) const
{
    return with(*this, &AppTextStyle::letterSpacing, spacing);
}
AppTextStyle AppTextStyle::withLineHeight(qreal height) const
{
    return with(*this, &AppTextStyle::lineHeight, height);
}
AppTextStyle AppTextStyle::withStrikeOut(bool struck) const
{
    return with(*this, &AppTextStyle::strikeOut, struck);
}

// Carries over everything QFont can hold. Colour and line height are not part of a QFont, so
// whoever draws the text takes those from the style itself.
QFont AppTextStyle::font() const
{
    QFont f;
    f.setFamilies(families);
    // Sizes are logical pixels; font engines round them to whole pixels anyway, so half sizes
    // such as 12.5 take the next pixel up.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    // The clamp keeps the cast within the range of named QFont weights: 50 becomes 100 and 950
    // becomes 900.
    f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    f.setStrikeOut(strikeOut);
    return f;
}

// ---- Building the themes -----------------------------------------------------------------

AppTextTheme AppTheme::makeTextTheme(const QColor &text, const QColor &text2)
{
    using S = AppTypeScale;
    auto style = [](const AppTypeMetrics &metrics, const QColor &c) { return AppTextStyle::fromMetrics(metrics, c); };
    // Filled by position, in the order AppTextTheme declares its members, three per row. All
    // fifteen have the same type, so a swapped pair would compile and only show as wrong text
    // sizes. Three entries leave the main text colour: bodySmall and labelSmall are muted in both
    // themes, and labelMedium takes the secondary text colour.
    return AppTextTheme{
        style(S::displayLarge, text),  style(S::displayMedium, text),  style(S::displaySmall, text),
        style(S::headlineLarge, text), style(S::headlineMedium, text), style(S::headlineSmall, text),
        style(S::titleLarge, text),    style(S::titleMedium, text),    style(S::titleSmall, text),
        style(S::bodyLarge, text),     style(S::bodyMedium, text),     style(S::bodySmall, AppColors::muted),
        style(S::labelLarge, text),    style(S::labelMedium, text2),   style(S::labelSmall, AppColors::muted),
    };
}

// Derives a whole theme from the mode values. Colours read from `m` differ between the themes,
// those read straight from AppColors are the same in both, and the few that depend on `dark` are
// chosen at the end. A new field of AppTheme or AppColorScheme needs its value here, since light()
// and dark() have no other source.
AppTheme AppTheme::build(const AppModeValues &m)
{
    const bool dark = m.brightness == Brightness::Dark;
    AppTheme t;
    t.mode = m;

    AppColorScheme &s = t.colorScheme;
    s.brightness = m.brightness;
    s.primary = AppColors::accent;
    s.onPrimary = AppColors::white;
    s.primaryContainer = AppColors::accentSoft;
    s.onPrimaryContainer = AppColors::accentDeep;
    s.secondary = m.secondary;
    s.onSecondary = AppColors::white;
    // The secondary container stays the light paper fill in dark mode, so its text keeps the
    // light theme's ink; the dark theme's main text (paper2 itself) would vanish on it.
    s.secondaryContainer = AppColors::paper2;
    s.onSecondaryContainer = AppColors::ink;
    s.tertiary = AppColors::warn;
    s.onTertiary = AppColors::white;
    s.error = m.error;
    s.onError = AppColors::white;
    s.errorContainer = AppColors::dangerSoft;
    s.onErrorContainer = AppColors::danger;
    s.surface = m.surface;
    s.onSurface = m.text;
    s.surfaceContainer = m.background;
    s.surfaceContainerHighest = m.sunken;
    s.onSurfaceVariant = AppColors::muted;
    s.outline = m.border;
    s.outlineVariant = m.border;
    s.shadow = AppColors::ink;

    t.textTheme = makeTextTheme(m.text, m.text2);
    t.primaryTextTheme = makeTextTheme(m.text, m.text2);

    t.inputHint = dark ? AppColors::muted : AppColors::faint;
    t.bottomNavigationSelected = dark ? AppColors::accent : AppColors::ink;
    t.chipSelected = dark ? AppColors::accent : AppColors::ink;
    t.navigationIndicator = dark ? AppColors::accentSoftDark : AppColors::accentSoft;
    return t;
}

AppTheme AppTheme::light()
{
    // The values go in by position, in the order of AppModeValues: brightness, background, border,
    // card, error, secondary, sunken, surface, text, text2. Nine of them are colours, so the
    // compiler cannot catch two in the wrong order; dark() follows the same order.
    return build({Brightness::Light, AppColors::paper, AppColors::line, AppColors::white, AppColors::danger,
                  AppColors::ink, AppColors::paper2, AppColors::white, AppColors::ink, AppColors::ink2});
}

AppTheme AppTheme::dark()
{
    return build({Brightness::Dark, AppColors::darkPaper, AppColors::darkLine, AppColors::darkCard,
                  AppColors::dangerDark, AppColors::darkSecondary, AppColors::darkSunken, AppColors::darkSurface,
                  AppColors::paper2, AppColors::darkInk2});
}

AppTheme AppTheme::forBrightness(Brightness brightness)
{
    return brightness == Brightness::Dark ? dark() : light();
}

// Both themes are built on the first call, whichever is asked for, and live until the program
// ends. The returned reference therefore stays valid across theme switches, and painting code can
// call this on every repaint without building anything.
const AppTheme &AppTheme::of(Brightness brightness)
{
    static const AppTheme lightTheme = light();
    static const AppTheme darkTheme = dark();
    return brightness == Brightness::Dark ? darkTheme : lightTheme;
}

Brightness AppTheme::brightnessOf(const QPalette &palette)
{
    // lightness() runs from 0 to 255, so the split is in the middle: 127 counts as dark and 128 as
    // light. The Window role is the one palette() fills with the page background, which means a
    // dark theme's background must stay below 128 or its widgets would be painted as light.
    return palette.color(QPalette::Window).lightness() < 128 ? Brightness::Dark : Brightness::Light;
}

Brightness AppTheme::brightnessOf(const QWidget *widget)
{
    if (!widget)
        return brightnessOf(QGuiApplication::palette());
    // A palette set on the widget or an ancestor decides; otherwise the application's does. (A
    // top-level widget that has never been shown still holds the palette of its creation.)
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_SetPalette))
            return brightnessOf(widget->palette());
    // Asking with the widget rather than without also picks up a palette the application holds for
    // that widget's class.
    return brightnessOf(QApplication::palette(widget));
}

const AppTheme &AppTheme::of(const QWidget *widget)
{
    return of(brightnessOf(widget));
}

// ---- Selection-dependent colours ---------------------------------------------------------

QColor AppTheme::switchThumb(bool)
{
    // The thumb is white in both states; only the track colour tells on from off.
    return AppColors::white;
}

QColor AppTheme::switchTrack(bool selected)
{
    return selected ? AppColors::accent : AppColors::line2;
}

QColor AppTheme::checkboxFill(bool selected)
{
    return selected ? AppColors::accent : AppColors::transparent;
}

QColor AppTheme::radioFill(bool selected)
{
    // Used for the ring as well as the dot, so an unselected button gets a faint ring and a
    // selected one is accent throughout.
    return selected ? AppColors::accent : AppColors::faint;
}

QColor AppTheme::navigationIcon(bool selected)
{
    return selected ? AppColors::accentDeep : AppColors::muted;
}

// ---- What the standard widgets need ------------------------------------------------------

QPalette AppTheme::palette() const
{
    const AppModeValues &m = mode;
    QPalette p;
    auto all = [&p](QPalette::ColorRole role, const QColor &c) { p.setColor(QPalette::All, role, c); };
    all(QPalette::Window, m.background);
    all(QPalette::WindowText, m.text);
    all(QPalette::Base, m.card);
    all(QPalette::AlternateBase, m.sunken);
    all(QPalette::Text, m.text);
    all(QPalette::Button, m.card);
    all(QPalette::ButtonText, m.text);
    all(QPalette::BrightText, AppColors::white);
    all(QPalette::Highlight, AppColors::accent);
    all(QPalette::HighlightedText, AppColors::white);
    all(QPalette::PlaceholderText, inputHint);
    all(QPalette::ToolTipBase, AppColors::ink);
    all(QPalette::ToolTipText, AppColors::white);
    all(QPalette::Link, AppColors::accent);
    all(QPalette::LinkVisited, AppColors::accentDeep);
    all(QPalette::Light, m.surface);
    all(QPalette::Midlight, m.sunken);
    all(QPalette::Mid, m.border);
    all(QPalette::Dark, m.border);
    all(QPalette::Shadow, AppColors::ink);
    // Has to come after the calls above: those write all colour groups, Disabled included, and
    // would overwrite the muted text set here.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, AppColors::muted);
    return p;
}

namespace {

// Writes a colour in style sheet syntax with its alpha, which QColor::name() would drop by
// default. The alpha is on the same 0 to 255 scale as the other channels, so an opaque colour ends
// in 255.
QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Rounds to the nearest whole pixel, halves away from zero: 7.5 gives "8px" and 7.4 gives "7px".
QString px(qreal value)
{
    return QStringLiteral("%1px").arg(int(std::lround(value)));
}

// Style sheets take whole pixels only; a 1.5 outline is drawn 2 wide here (design-system
// fields paint their own 1.5 outline).
QString outlinePx()
{
    return QStringLiteral("%1px").arg(int(std::ceil(AppStroke::fieldOutline)));
}

// A drop-down or a spin box inside a scrolling form turns the wheel into a change of its value
// only while it has the focus; otherwise the wheel goes on to the form, which scrolls. Wheel
// focus is taken from these controls, so scrolling over one does not focus it either.
class WheelOnlyWhenFocused : public QObject
{
public:
    using QObject::QObject;

    static bool applies(const QWidget *widget)
    {
        // Decides both which widgets get the filter and which lose wheel focus. Subclasses match
        // as well, so QSpinBox, QDoubleSpinBox and the date and time editors are covered through
        // QAbstractSpinBox.
        return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        // The cast is unchecked and holds because AppStyle::polish() installs the filter on
        // widgets only; installing it on a plain QObject would break that.
        auto *control = static_cast<QWidget *>(watched);
        if (control->hasFocus())
            return false;
        // Ignored and handled: the application hands the event on to the parent.
        event->ignore();
        // Returning true keeps the event from the control itself, so its value cannot change.
        // Returning false here would let the control handle the wheel despite the ignore() above.
        return true;
    }
};

// Check boxes, radio buttons, drop-downs and scroll bars in the theme's look; everything else as
// Fusion draws it from the palette. Style sheets cannot draw a check mark without an image file,
// hence a style.
class AppStyle : public QProxyStyle
{
public:
    // One guard object serves every filtered control, which works because it keeps no state of its
    // own. It has no parent, so the destructor deletes it, and Qt drops a destroyed filter from
    // the objects it watched. The Fusion style passed to QProxyStyle belongs to the proxy and
    // needs no delete here.
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_wheelGuard(new WheelOnlyWhenFocused) {}
    ~AppStyle() override { delete m_wheelGuard; }

    // Qt calls this when a widget takes on the style, which can happen more than once in its life.
    // That does no harm: installing the same filter again only moves it to the front, and the
    // focus policy is already changed by then.
    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (!WheelOnlyWhenFocused::applies(widget))
            return;
        // Only the exact WheelFocus policy is lowered. StrongFocus still allows focus by Tab and
        // by click, and a control that was set to NoFocus or to click only keeps that setting.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(m_wheelGuard);
    }
    void unpolish(QWidget *widget) override
    {
        widget->removeEventFilter(m_wheelGuard);
        QProxyStyle::unpolish(widget);
    }
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;

    // Check boxes and radio buttons share one indicator size. The minimum slider length returned
    // here is the same constant scrollBarPart() clamps to, so what Qt asks for and what is drawn
    // agree.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return AppSizes::checkbox;
        case PM_ScrollBarExtent:
            return AppSizes::scrollBar;
        case PM_ScrollBarSliderMin:
            return AppSizes::scrollBarThumbMinLength;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    // Scroll bars and combo boxes are painted completely here and never reach Fusion. For a combo
    // box this draws only the field and its chevron; the current text is a separate control
    // element that Qt draws afterwards.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control == CC_ScrollBar) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
                drawScrollBar(bar, painter, widget);
            return;
        }
        if (control != CC_ComboBox) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        drawField(option, painter, widget);
        // The copy keeps only the base QStyleOption part, which is enough: drawChevron() reads the
        // rectangle, the state and the palette.
        QStyleOption arrow = *option;
        arrow.rect = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
        drawChevron(false, &arrow, painter);
    }

    // Gives the geometry used for painting and, through Qt, for mouse hits and for placing the
    // text or editor of a combo box. A change here moves what is drawn and what reacts to a click
    // together.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        if (control == CC_ScrollBar) {
            if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
                return scrollBarPart(bar, sub);
        }
        if (control != CC_ComboBox)
            return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = option->rect;
        // Room for the chevron plus the padding at the end edge. The 14 appears again in
        // sizeFromContents(), and the two have to change together.
        const int arrowWidth = AppSizes::fieldPaddingX + 14;
        QRect part;
        switch (sub) {
        case SC_ComboBoxArrow:
            // QRect::right() is the last column inside the rectangle, hence the + 1. With a field
            // from 0 to 199 and an arrow 26 wide, the part starts at 199 - 26 + 1 = 174 and ends
            // at 199.
            part = QRect(r.right() - arrowWidth + 1, r.top(), arrowWidth, r.height());
            break;
        case SC_ComboBoxEditField:
            part = QRect(r.left() + AppSizes::fieldPaddingX, r.top() + 2,
                         r.width() - AppSizes::fieldPaddingX - arrowWidth, r.height() - 4);
            break;
        default:
            part = r;
        }
        // The parts above are laid out for left to right; this mirrors them inside the field for
        // right to left, putting the arrow at the left.
        return visualRect(option->direction, r, part);
    }

    // The counterpart of the combo box layout in subControlRect(). The added width is the start
    // padding plus the arrow part, so at this size the edit field comes out exactly as wide as the
    // contents: contents + 2 * padding + 14, less the padding, less (padding + 14).
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        if (type != CT_ComboBox)
            return QProxyStyle::sizeFromContents(type, option, contents, widget);
        return {contents.width() + 2 * AppSizes::fieldPaddingX + 14, contents.height() + 2 * AppSizes::fieldPaddingY};
    }

    // Indicators that other controls ask for by primitive also land here, so the arrows of spin
    // boxes get the same chevron as drop-downs.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_IndicatorCheckBox:
            drawCheckBox(option, painter);
            return;
        case PE_IndicatorRadioButton:
            drawRadio(option, painter);
            return;
        case PE_IndicatorArrowDown:
        case PE_IndicatorArrowUp:
            drawChevron(element == PE_IndicatorArrowUp, option, painter);
            return;
        case PE_FrameFocusRect:
            return; // focus shows in the outline colour instead
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

private:
    // The scroll bar's parts in either direction: the whole bar is the track, with no arrow
    // buttons at its ends, and the thumb's length shows the share of the content in view. A
    // horizontal bar runs from the start edge, so it is mirrored in right to left.
    QRect scrollBarPart(const QStyleOptionSlider *bar, SubControl sub) const
    {
        const QRect r = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? r.width() : r.height();
        // Widened before subtracting, because a minimum and maximum at opposite ends of int would
        // overflow it. The product of length and page step below is widened for the same reason.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        int thumb = length;
        if (range > 0) {
            const qint64 total = range + bar->pageStep;
            // The share in view is the page step over the whole content. With a length of 200, a
            // range of 0 to 300 and a page step of 100, the total is 400 and the thumb is 200 *
            // 100 / 400 = 50 long, unless the minimum length is larger.
            thumb = total > 0 ? int(qint64(length) * bar->pageStep / total) : length;
            // On a bar shorter than the minimum thumb length the lower bound drops to the bar's
            // own length; std::clamp requires its lower bound not to exceed the upper one.
            thumb = std::clamp(thumb, std::min(length, AppSizes::scrollBarThumbMinLength), length);
        }
        // The thumb's start travels over length - thumb, not over the full length, so it ends
        // flush with the bar at the maximum. In the example above, position 150 of 300 gives half
        // of 150, which is 75; the page areas are then 0 to 75 and 125 to 200. Without a range the
        // thumb fills the bar and the start is 0.
        const int start =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
        auto along = [&](int from, int size) {
            return horizontal ? QRect(r.left() + from, r.top(), size, r.height())
                              : QRect(r.left(), r.top() + from, r.width(), size);
        };
        QRect part;
        switch (sub) {
        case SC_ScrollBarGroove:
            part = r;
            break;
        case SC_ScrollBarSlider:
            part = along(start, thumb);
            break;
        case SC_ScrollBarSubPage:
            part = along(0, start);
            break;
        case SC_ScrollBarAddPage:
            part = along(start + thumb, length - start - thumb);
            break;
        default: // the arrow buttons and the first and last steps have no place
            return {};
        }
        return horizontal ? visualRect(bar->direction, r, part) : part;
    }

    void drawScrollBar(const QStyleOptionSlider *bar, QPainter *painter, const QWidget *widget) const
    {
        // With nothing to scroll the bar stays blank instead of showing a thumb over its full
        // length.
        if (bar->maximum <= bar->minimum)
            return;
        const AppTheme &theme = AppTheme::of(AppTheme::brightnessOf(bar->palette));
        // Both conditions count: the pointer has to be over the bar or pressing it, and the active
        // part has to be the thumb. Hovering over the empty track does not darken it.
        const bool active =
            (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
        const QColor thumb = active ? AppColors::muted : theme.mode.border;
        QRectF knob = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        // The thumb is painted narrower than the bar, centred across it, while the part that
        // reacts to the mouse keeps the bar's full width. A bar of 12 with a thumb of 6 would
        // leave 3 on each side.
        const qreal inset = (AppSizes::scrollBar - AppSizes::scrollBarThumb) / 2.0;
        knob = bar->orientation == Qt::Horizontal ? knob.adjusted(0, inset, 0, -inset)
                                                  : knob.adjusted(inset, 0, -inset, 0);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(thumb);
        const qreal radius = AppSizes::scrollBarThumb / 2.0;
        painter->drawRoundedRect(knob, radius, radius);
        painter->restore();
    }

    // The largest square centred in the option's rectangle, drawn in by half the stroke. A pen is
    // centred on the shape's edge, so without the inset half of the outline would fall outside and
    // be cut off. For a 20 by 18 rectangle and a stroke of 2, the square is 18, the result 16
    // wide, and the outer edge of the stroke is back at 18.
    static QRectF indicatorRect(const QStyleOption *option)
    {
        const qreal edge = std::min(option->rect.width(), option->rect.height());
        QRectF r(0, 0, edge, edge);
        r.moveCenter(QRectF(option->rect).center());
        const qreal inset = AppStroke::checkboxSide / 2;
        return r.adjusted(inset, inset, -inset, -inset);
    }

    static void drawCheckBox(const QStyleOption *option, QPainter *painter)
    {
        const bool on = option->state & State_On;
        const bool partial = option->state & State_NoChange;
        const QRectF r = indicatorRect(option);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Fades fill, outline and mark together, so a disabled box needs no colours of its own.
        painter->setOpacity(option->state & State_Enabled ? 1.0 : 0.5);
        if (on || partial) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppTheme::checkboxFill(true));
            painter->drawRoundedRect(r, AppRadius::checkbox, AppRadius::checkbox);
            QPen mark(AppColors::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(mark);
            painter->setBrush(Qt::NoBrush);
            const qreal w = r.width();
            // The partial state is tested first and shows a dash over the middle 44 percent of the
            // box, from 0.28 to 0.72 of its width.
            if (partial) {
                painter->drawLine(QPointF(r.left() + 0.28 * w, r.center().y()),
                                  QPointF(r.right() - 0.28 * w, r.center().y()));
            } else {
                QPainterPath check;
                // The points are fractions of the width for both axes, which works because
                // indicatorRect() returns a square. In a box 10 wide the tick runs from (2.4, 5.2)
                // down to (4.2, 7.0) and up to (7.6, 3.2).
                check.moveTo(r.left() + 0.24 * w, r.top() + 0.52 * w);
                check.lineTo(r.left() + 0.42 * w, r.top() + 0.70 * w);
                check.lineTo(r.left() + 0.76 * w, r.top() + 0.32 * w);
                painter->drawPath(check);
            }
        } else {
            painter->setPen(QPen(AppColors::faint, AppStroke::checkboxSide));
            painter->setBrush(AppTheme::checkboxFill(false));
            painter->drawRoundedRect(r, AppRadius::checkbox, AppRadius::checkbox);
        }
        painter->restore();
    }

    // The outlined field: card fill, a 1.5 outline in the border colour, the accent while focused
    // and the error colour while the widget's "error" property is set.
    static void drawField(const QStyleOption *option, QPainter *painter, const QWidget *widget)
    {
        const AppTheme &theme = AppTheme::of(AppTheme::brightnessOf(option->palette));
        QColor outline = theme.mode.border;
        // The error is tested before the focus, so a combo box in error stays red while it is
        // being used, like the fields drawn by the style sheet.
        if (widget && widget->property("error").toBool())
            outline = theme.mode.error;
        else if (option->state & State_HasFocus)
            outline = AppColors::accent;
        const qreal inset = AppStroke::fieldOutline / 2;
        const QRectF r = QRectF(option->rect).adjusted(inset, inset, -inset, -inset);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(outline, AppStroke::fieldOutline));
        painter->setBrush(theme.mode.card);
        painter->drawRoundedRect(r, AppRadius::control, AppRadius::control);
        painter->restore();
    }

    // The chevron of drop-downs and spin boxes, in the text colour of the control.
    static void drawChevron(bool up, const QStyleOption *option, QPainter *painter)
    {
        const QRectF r = QRectF(option->rect);
        // The chevron is at most 12 wide and shrinks with a smaller rectangle, so it still fits
        // the small arrow buttons of a spin box.
        const qreal half = std::min({r.width(), r.height(), 12.0}) / 2;
        const QPointF c = r.center();
        // The sign turns the shape over, as y grows downwards. In a 30 by 40 rectangle `half` is 6
        // and `rise` 3: pointing down, the ends lie 3 above the centre and the tip 3 below;
        // pointing up, the reverse.
        const qreal rise = (up ? -1 : 1) * half / 2;
        QPainterPath chevron;
        chevron.moveTo(c.x() - half, c.y() - rise);
        chevron.lineTo(c.x(), c.y() + rise);
        chevron.lineTo(c.x() + half, c.y() - rise);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QPalette::ColorGroup group = option->state & State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->setPen(QPen(option->palette.color(group, QPalette::Text), AppStroke::icon, Qt::SolidLine, Qt::RoundCap,
                             Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(chevron);
        painter->restore();
    }

    static void drawRadio(const QStyleOption *option, QPainter *painter)
    {
        const bool on = option->state & State_On;
        const QRectF r = indicatorRect(option);
        const QColor fill = AppTheme::radioFill(on);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setOpacity(option->state & State_Enabled ? 1.0 : 0.5);
        painter->setPen(QPen(fill, AppStroke::checkboxSide));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(r);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            // This is a radius, so the dot is half as wide as the ring: a ring 16 wide holds a dot
            // 8 wide.
            const qreal dot = r.width() * 0.25;
            painter->drawEllipse(r.center(), dot, dot);
        }
        painter->restore();
    }

    WheelOnlyWhenFocused *m_wheelGuard;
};

// The palette in force before the first theme was applied, empty until apply() fills it. It is
// kept because the application's palette afterwards is the theme's own and says nothing about the
// system.
std::optional<QPalette> &platformPalette()
{
    static std::optional<QPalette> palette;
    return palette;
}

} // namespace

// Builds the sheet from this theme's colours and the shared sizes. Many rules below are equally
// specific, and Qt then lets the later one win, so their order is part of the result.
QString AppTheme::styleSheet() const
{
    const AppModeValues &m = mode;
    const QString fields = QStringLiteral("QLineEdit, QTextEdit, QPlainTextEdit, QAbstractSpinBox");
    QString sheet;
    sheet += QStringLiteral("QDialog, QMessageBox { background-color: %1; }\n").arg(css(m.surface));
    sheet += QStringLiteral("QToolTip { color: %1; background-color: %2; border: none; padding: 4px 8px; }\n")
                 .arg(css(AppColors::white), css(AppColors::ink));

    // The first arg() call fills %1 to %9 in one go; %10 is then the lowest marker left, so the
    // second call fills it.
    sheet += QStringLiteral("%1 { background-color: %2; color: %3; border: %4 solid %5; border-radius: %6;"
                            " padding: %7 %8; selection-background-color: %9; selection-color: %10; }\n")
                 .arg(fields, css(m.card), css(m.text), outlinePx(), css(m.border), px(AppRadius::control),
                      px(AppSizes::fieldPaddingY), px(AppSizes::fieldPaddingX), css(AppColors::accent))
                 .arg(css(AppColors::white));
    sheet += QStringLiteral("QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QAbstractSpinBox:focus {"
                            " border-color: %1; }\n")
                 .arg(css(AppColors::accent));
    sheet += QStringLiteral("QLineEdit:disabled, QTextEdit:disabled, QPlainTextEdit:disabled,"
                            " QAbstractSpinBox:disabled { color: %1; }\n")
                 .arg(css(AppColors::muted));
    // A field in error keeps its red outline with or without the focus.
    sheet += QStringLiteral("QLineEdit[error=\"true\"], QTextEdit[error=\"true\"], QPlainTextEdit[error=\"true\"],"
                            " QAbstractSpinBox[error=\"true\"] { border-color: %1; }\n")
                 .arg(css(m.error));
    // Combo boxes are drawn by the style (a sheet cannot give them a chevron without an image);
    // the editor of an editable one sits inside that outline without one of its own.
    sheet += QStringLiteral("QComboBox QLineEdit { border: none; padding: 0px; background-color: transparent; }\n");

    // In a style sheet min-height measures the content alone, so padding and border are taken off
    // the wanted button height first. A 40 high button with a padding of 8 and a border of 1 would
    // get 40 - 16 - 2 = 22.
    sheet += QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4;"
                            " padding: %5 %6; min-height: %7; font-size: 13px; font-weight: 500; }\n")
                 .arg(css(m.card), css(m.text), css(m.border), px(AppRadius::control), px(AppSizes::buttonPaddingY),
                      px(AppSizes::buttonPaddingX),
                      px(AppSizes::buttonMinHeight - 2 * AppSizes::buttonPaddingY - 2 * AppStroke::hairline));
    sheet += QStringLiteral("QPushButton:hover { background-color: %1; }\n").arg(css(m.sunken));
    sheet += QStringLiteral("QPushButton:disabled { color: %1; }\n").arg(css(AppColors::muted));
    // Placed after the hover rule, so a filled button keeps its accent fill under the pointer. Qt
    // evaluates property selectors when the widget is polished; a `variant` changed on a visible
    // button needs a new polish to show.
    sheet += QStringLiteral("QPushButton:default, QPushButton[variant=\"filled\"] { background-color: %1; color: %2;"
                            " border: 1px solid %1; font-weight: 600; }\n")
                 .arg(css(AppColors::accent), css(AppColors::white));
    // Two conditions make this more specific than the plain disabled rule, so a disabled filled
    // button gets a faded accent instead of muted text.
    sheet += QStringLiteral("QPushButton:default:disabled, QPushButton[variant=\"filled\"]:disabled {"
                            " background-color: %1; border-color: %1; color: %2; }\n")
                 .arg(css(AppColors::withOpacity(AppColors::accent, 0.5)),
                      css(AppColors::withOpacity(AppColors::white, 0.8)));
    // Comes after the hover rule as well, so a flat button stays transparent under the pointer.
    sheet += QStringLiteral("QPushButton:flat { background-color: transparent; border: none; padding: %1 %2; }\n")
                 .arg(px(AppSizes::textButtonPaddingY), px(AppSizes::textButtonPaddingX));

    sheet += QStringLiteral("QMenu { background-color: %1; border: 1px solid %2; border-radius: %3; padding: 4px; }\n")
                 .arg(css(m.card), css(m.border), px(AppRadius::control));
    sheet += QStringLiteral("QMenu::item { color: %1; padding: 8px 16px; border-radius: 6px; font-size: 14px; }\n")
                 .arg(css(m.text));
    sheet += QStringLiteral("QMenu::item:selected { background-color: %1; }\n").arg(css(m.sunken));
    sheet += QStringLiteral("QMenu::item:disabled { color: %1; }\n").arg(css(AppColors::muted));
    sheet +=
        QStringLiteral("QMenu::separator { height: 1px; background-color: %1; margin: 4px 0px; }\n").arg(css(m.border));

    sheet += QStringLiteral("QTabWidget::pane { border: none; border-top: 1px solid %1; }\n").arg(css(m.border));
    // The transparent bottom border holds the space of the selected tab's underline, so selecting
    // a tab only recolours it and does not shift the text up.
    sheet += QStringLiteral("QTabBar::tab { color: %1; background-color: transparent; border: none;"
                            " border-bottom: 2px solid transparent; padding: 10px 16px; font-size: 13px;"
                            " font-weight: 500; }\n")
                 .arg(css(AppColors::muted));
    sheet += QStringLiteral("QTabBar::tab:selected { color: %1; border-bottom-color: %2; font-weight: 600; }\n")
                 .arg(css(m.text), css(AppColors::accent));

    // Equal minimum and maximum heights fix the bar's thickness, and the transparent text colour
    // hides the percentage Qt would write on it.
    sheet += QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 2px; min-height: %2;"
                            " max-height: %2; color: transparent; }\n")
                 .arg(css(AppColors::paper2), px(AppSizes::progressMinHeight));
    sheet += QStringLiteral("QProgressBar::chunk { background-color: %1; border-radius: 2px; }\n")
                 .arg(css(AppColors::accent));
    return sheet;
}

Brightness AppTheme::resolve(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return Brightness::Light;
    case ThemeMode::Dark:
        return Brightness::Dark;
    case ThemeMode::System:
        break;
    }
    // The stored palette is preferred; the application's current one is right only before the
    // first apply(), when no theme has replaced it yet.
    const QPalette system = platformPalette().value_or(QGuiApplication::palette());
    return brightnessOf(system);
}

void AppTheme::apply(QApplication &app, ThemeMode mode)
{
    apply(app, resolve(mode));
}

void AppTheme::apply(QApplication &app, Brightness brightness)
{
    // Must run before anything below changes the palette, and only once: a second capture would
    // store our own theme, and the system mode would then keep returning whichever theme was
    // applied last.
    if (!platformPalette())
        platformPalette() = QGuiApplication::palette();
    const AppTheme &theme = of(brightness);
    // Once a style sheet is set, QApplication::style() is the sheet's wrapper, so whether our
    // style is in place is kept on the application.
    static constexpr const char *styleInstalled = "appStyleInstalled";
    if (!app.property(styleInstalled).toBool()) {
        // Set once and before the style sheet, since later theme changes need only a new font,
        // sheet and palette; AppStyle looks up its colours at each paint. QApplication takes
        // ownership of the style.
        QApplication::setStyle(new AppStyle);
        app.setProperty(styleInstalled, true);
    }
    // The icon colour goes first: the palette change below is what makes widgets repaint.
    app.setProperty(iconColorProperty, theme.mode.text2);
    QApplication::setFont(theme.textTheme.bodyMedium.font());
    app.setStyleSheet(theme.styleSheet());
    QApplication::setPalette(theme.palette());
}
