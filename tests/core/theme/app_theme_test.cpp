/*
 * Checks the application theme at three levels: the colour, shadow and font values it holds, the
 * fonts Qt resolves from them, and the look and behaviour of real widgets once it is applied. The
 * value tests build light and dark themes and compare them with palette entries. The tests that
 * call AppTheme::apply share a fixture that saves the application's palette, font, style sheet and
 * icon colour and restores them afterwards. Widget colours are judged by rendering to an image and
 * counting exact pixel matches. Scroll bars are measured through their style, and wheel handling
 * is tried on a live scrolling form.
 */
#include "core/theme/app_theme.h"

#include "core/theme/theme_mode_notifier.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <set>

namespace {

// WCAG contrast ratio between two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance runs from 0 for black to 1 for white, with green weighing most because
    // the eye is most sensitive to it.
    auto luminance = [](const QColor &c) {
        // Undoes the sRGB gamma curve: the weights hold for linear light, and near black the curve
        // is a straight line.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the argument order does not matter. White against black
    // gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Role
{
    const char *name;
    // A pointer to the scheme's member, so one table row can read the same role from both the
    // light and the dark scheme.
    QColor AppColorScheme::*member;
    QColor light;
    QColor dark;
};

TEST(AppThemeTest, ColourSchemeRolesForBothBrightnesses)
{
    using C = AppColors;
    // Columns are the name, the member, the light value and the dark value. Several roles, such as
    // primary and the container colours, are expected to be the same in both modes.
    const Role roles[] = {
        {"primary", &AppColorScheme::primary, C::accent, C::accent},
        {"onPrimary", &AppColorScheme::onPrimary, C::white, C::white},
        {"primaryContainer", &AppColorScheme::primaryContainer, C::accentSoft, C::accentSoft},
        {"onPrimaryContainer", &AppColorScheme::onPrimaryContainer, C::accentDeep, C::accentDeep},
        {"secondary", &AppColorScheme::secondary, C::ink, C::darkSecondary},
        {"onSecondary", &AppColorScheme::onSecondary, C::white, C::white},
        {"secondaryContainer", &AppColorScheme::secondaryContainer, C::paper2, C::paper2},
        {"onSecondaryContainer", &AppColorScheme::onSecondaryContainer, C::ink, C::ink},
        {"tertiary", &AppColorScheme::tertiary, C::warn, C::warn},
        {"onTertiary", &AppColorScheme::onTertiary, C::white, C::white},
        {"error", &AppColorScheme::error, C::danger, C::dangerDark},
        {"onError", &AppColorScheme::onError, C::white, C::white},
        {"errorContainer", &AppColorScheme::errorContainer, C::dangerSoft, C::dangerSoft},
        {"onErrorContainer", &AppColorScheme::onErrorContainer, C::danger, C::danger},
        {"surface", &AppColorScheme::surface, C::white, C::darkSurface},
        {"onSurface", &AppColorScheme::onSurface, C::ink, C::paper2},
        {"surfaceContainer", &AppColorScheme::surfaceContainer, C::paper, C::darkPaper},
        {"surfaceContainerHighest", &AppColorScheme::surfaceContainerHighest, C::paper2, C::darkSunken},
        {"onSurfaceVariant", &AppColorScheme::onSurfaceVariant, C::muted, C::muted},
        {"outline", &AppColorScheme::outline, C::line, C::darkLine},
        {"outlineVariant", &AppColorScheme::outlineVariant, C::line, C::darkLine},
        {"shadow", &AppColorScheme::shadow, C::ink, C::ink},
    };
    const AppTheme light = AppTheme::light();
    const AppTheme dark = AppTheme::dark();
    EXPECT_EQ(light.colorScheme.brightness, Brightness::Light);
    EXPECT_EQ(dark.colorScheme.brightness, Brightness::Dark);
    for (const Role &role : roles) {
        SCOPED_TRACE(role.name);
        // The member access in role.member binds tighter than .*, so this reads the member that
        // the row points to.
        EXPECT_EQ(light.colorScheme.*role.member, role.light);
        EXPECT_EQ(dark.colorScheme.*role.member, role.dark);
    }
}

TEST(AppThemeTest, ModeValuesForBothBrightnesses)
{
    using C = AppColors;
    // The mode values are copied out, so they outlive the temporary theme they come from.
    const AppModeValues light = AppTheme::light().mode;
    const AppModeValues dark = AppTheme::dark().mode;
    // Holds actual and expected colours side by side. The actual ones are read while the table is
    // built, so the loop has nothing left but comparisons.
    const struct
    {
        const char *name;
        QColor lightActual, lightExpected, darkActual, darkExpected;
    } values[] = {
        {"background", light.background, C::paper, dark.background, C::darkPaper},
        {"border", light.border, C::line, dark.border, C::darkLine},
        {"card", light.card, C::white, dark.card, C::darkCard},
        {"error", light.error, C::danger, dark.error, C::dangerDark},
        {"secondary", light.secondary, C::ink, dark.secondary, C::darkSecondary},
        {"sunken", light.sunken, C::paper2, dark.sunken, C::darkSunken},
        {"surface", light.surface, C::white, dark.surface, C::darkSurface},
        {"text", light.text, C::ink, dark.text, C::paper2},
        {"text2", light.text2, C::ink2, dark.text2, C::darkInk2},
    };
    for (const auto &v : values) {
        SCOPED_TRACE(v.name);
        EXPECT_EQ(v.lightActual, v.lightExpected);
        EXPECT_EQ(v.darkActual, v.darkExpected);
    }
    // In dark mode a card stands out from the surface it lies on; in light mode both are white.
    EXPECT_GT(dark.card.lightness(), dark.surface.lightness());
}

// Text on the secondary container used to take the dark theme's main text colour, which is the
// container's own colour, so it could not be read.
TEST(AppThemeTest, TextOnEveryContainerIsReadableInBothModes)
{
    // The list keeps both themes alive for the whole loop, so the references taken inside it stay
    // valid.
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        const AppColorScheme &s = theme.colorScheme;
        // Built anew for each theme, since the colours are read from the theme at hand. Foreground
        // comes first, then the background it is drawn on.
        const struct
        {
            const char *name;
            QColor foreground, background;
        } pairs[] = {
            {"onSecondaryContainer", s.onSecondaryContainer, s.secondaryContainer},
            {"onPrimaryContainer", s.onPrimaryContainer, s.primaryContainer},
            {"onSurface", s.onSurface, s.surface},
            {"text on background", theme.mode.text, theme.mode.background},
            {"text on card", theme.mode.text, theme.mode.card},
            {"text2 on surface", theme.mode.text2, theme.mode.surface},
        };
        for (const auto &pair : pairs) {
            SCOPED_TRACE(pair.name);
            // 4.5 to 1 is the WCAG AA minimum for text of normal size.
            EXPECT_GE(contrast(pair.foreground, pair.background), 4.5);
        }
    }
}

TEST(AppThemeTest, SettingsThatTestTheBrightness)
{
    const AppTheme light = AppTheme::light();
    const AppTheme dark = AppTheme::dark();
    EXPECT_EQ(light.inputHint, AppColors::faint);
    EXPECT_EQ(dark.inputHint, AppColors::muted);
    EXPECT_EQ(light.bottomNavigationSelected, AppColors::ink);
    EXPECT_EQ(dark.bottomNavigationSelected, AppColors::accent);
    EXPECT_EQ(light.chipSelected, AppColors::ink);
    EXPECT_EQ(dark.chipSelected, AppColors::accent);
    EXPECT_EQ(light.navigationIndicator, AppColors::accentSoft);
    EXPECT_EQ(dark.navigationIndicator, AppColors::accentSoftDark);
    // Unlike the settings above, the snack bar keeps its dark ink background in both modes.
    EXPECT_EQ(light.snackBarBackground(), AppColors::ink);
    EXPECT_EQ(dark.snackBarBackground(), AppColors::ink);
}

TEST(AppThemeTest, SelectionDependentColours)
{
    EXPECT_EQ(AppTheme::switchThumb(true), AppColors::white);
    EXPECT_EQ(AppTheme::switchThumb(false), AppColors::white);
    EXPECT_EQ(AppTheme::switchTrack(true), AppColors::accent);
    EXPECT_EQ(AppTheme::switchTrack(false), AppColors::line2);
    EXPECT_EQ(AppTheme::checkboxFill(true), AppColors::accent);
    // An unticked box has no fill. Only the alpha is checked, since the colour channels do not
    // show at alpha 0.
    EXPECT_EQ(AppTheme::checkboxFill(false).alpha(), 0);
    EXPECT_EQ(AppTheme::radioFill(true), AppColors::accent);
    EXPECT_EQ(AppTheme::radioFill(false), AppColors::faint);
    EXPECT_EQ(AppTheme::navigationIcon(true), AppColors::accentDeep);
    EXPECT_EQ(AppTheme::navigationIcon(false), AppColors::muted);
}

TEST(AppThemeTest, TypeScaleColoursFollowTheMode)
{
    for (const AppTheme &theme : {AppTheme::light(), AppTheme::dark()}) {
        SCOPED_TRACE(theme.isDark() ? "dark" : "light");
        // Both scales must follow the theme's own mode, so neither may keep colours meant for the
        // other brightness.
        for (const AppTextTheme *scale : {&theme.textTheme, &theme.primaryTextTheme}) {
            EXPECT_EQ(scale->displayLarge.color, theme.mode.text);
            EXPECT_EQ(scale->bodyMedium.color, theme.mode.text);
            EXPECT_EQ(scale->labelLarge.color, theme.mode.text);
            EXPECT_EQ(scale->labelMedium.color, theme.mode.text2);
            // The small styles use muted in both modes, so this compares with the palette and not
            // with the mode values.
            EXPECT_EQ(scale->bodySmall.color, AppColors::muted);
            EXPECT_EQ(scale->labelSmall.color, AppColors::muted);
            EXPECT_EQ(scale->labelSmall.families, AppFonts::sans());
        }
    }
}

TEST(AppThemeTest, ShadowsByBrightness)
{
    const AppShadow light = AppShadows::sh1(Brightness::Light);
    const AppShadow dark = AppShadows::sh1(Brightness::Dark);
    const AppShadow toast = AppShadows::toast();
    EXPECT_EQ(light.color.rgb(), AppColors::ink.rgb());
    // The tolerance leaves room for alpha kept in eight bits: 0.04 becomes 10/255, about 0.0392.
    EXPECT_NEAR(light.color.alphaF(), 0.04, 0.005);
    EXPECT_EQ(dark.color.rgb(), AppColors::ink.rgb());
    EXPECT_NEAR(dark.color.alphaF(), 0.4, 0.005);
    EXPECT_EQ(light.offset, QPointF(0, 1));
    EXPECT_EQ(light.blurRadius, 2);
    EXPECT_EQ(toast.color.rgb(), AppColors::black.rgb());
    EXPECT_NEAR(toast.color.alphaF(), 0.2, 0.005);
    EXPECT_EQ(toast.offset, QPointF(0, 10));
    EXPECT_EQ(toast.blurRadius, 30);
    EXPECT_EQ(toast.spread, 0);
}

// The families the theme names must exist on the machine, or Qt silently substitutes another.
TEST(AppFontsTest, FamiliesResolveToTheIntendedFaces)
{
    // QFont holds just the family asked for. QFontInfo reports the face that Qt matched, which is
    // what shows a substitution.
    const QFont sans = AppTextStyle::sans(14, 400).font();
    EXPECT_EQ(QFontInfo(sans).family(), AppFonts::arabic);

    const QFont mono = AppTextStyle::mono(13, 600).font();
    EXPECT_EQ(QFontInfo(mono).family(), AppFonts::monospaced);
    EXPECT_TRUE(QFontInfo(mono).fixedPitch());
}

TEST(AppFontsTest, ArabicAndLatinTextEachUseTheirFace)
{
    // One string in two scripts makes Qt choose a face for each part of the text, as it does for
    // mixed labels on screen.
    QTextLayout layout(QStringLiteral("Total إجمالي"), AppTheme::light().textTheme.bodyMedium.font());
    // Glyph runs exist only after a line has been laid out between beginLayout and endLayout.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // A set, because several runs may share a face; the test asks which faces occur, not how
    // often.
    std::set<QString> families;
    for (const QGlyphRun &run : layout.glyphRuns())
        families.insert(run.rawFont().familyName());
    EXPECT_TRUE(families.count(AppFonts::arabic)) << "no run in the Arabic face";
    EXPECT_TRUE(families.count(AppFonts::latin)) << "no run in the Latin face";
}

TEST(AppFontsTest, FiguresHaveTabularAdvances)
{
    const QFontMetricsF metrics(AppTextStyle::mono(13, 600).font());
    // The width of four ones is the reference, as 1 is the digit that is usually narrower in
    // proportional figures.
    const qreal one = metrics.horizontalAdvance(QStringLiteral("1111"));
    // The string with a comma also has four characters, so the separator must be as wide as a
    // digit for amounts to line up.
    for (const char *digits : {"0000", "4444", "8888", "1,11"})
        EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QString::fromLatin1(digits)), one) << digits;
}

TEST(AppFontsTest, StylesMapOntoFonts)
{
    const AppTextStyle label = AppTheme::light().textTheme.labelSmall;
    const QFont f = label.font();
    // The sizes here are in pixels, so the result does not vary with the screen's dots per inch.
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_EQ(f.weight(), QFont::DemiBold);
    // 0.55 times 64 is 35.2, which is stored as 35/64, or about 0.547. An exact comparison would
    // fail.
    EXPECT_NEAR(f.letterSpacing(), 0.55, 1.0 / 64); // kept in 1/64 pixel
    EXPECT_EQ(f.letterSpacingType(), QFont::AbsoluteSpacing);
    // 16.5 is 1.5 times the 11 pixel size; unlike the font size, the line height keeps its
    // fraction.
    EXPECT_DOUBLE_EQ(label.lineHeightPx(), 16.5);
    // Half sizes round up to the next whole pixel.
    EXPECT_EQ(AppTextStyle::sans(12.5, 600).font().pixelSize(), 13);
    // Bold weights pick the bold face rather than a synthesised one.
    EXPECT_EQ(QFontInfo(AppTheme::light().textTheme.displayLarge.font()).styleName(), QStringLiteral("Bold"));
    // The counterpart of the bold check: ordinary text must resolve to the regular face.
    EXPECT_EQ(QFontInfo(AppTheme::light().textTheme.bodyMedium.font()).styleName(), QStringLiteral("Regular"));
}

// Applying a theme changes application-wide state; each test puts it back.
class AppThemeApplyTest : public ::testing::Test
{
protected:
    // Runs before each test's body, so the saved values are those from before the theme was
    // applied.
    void SetUp() override
    {
        m_palette = QApplication::palette();
        m_font = QApplication::font();
        m_sheet = app().styleSheet();
        // The property may not be set yet, in which case this is an invalid QVariant. Writing that
        // back removes the dynamic property again.
        m_iconColor = app().property(AppTheme::iconColorProperty);
    }
    // GoogleTest calls this even when a fatal assertion ends the body early, so a failing test
    // does not pass its theme on to the next one.
    void TearDown() override
    {
        app().setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        app().setProperty(AppTheme::iconColorProperty, m_iconColor);
    }
    // The cast holds only if the test program created a QApplication, not a plain
    // QCoreApplication, before running the tests.
    static QApplication &app() { return *static_cast<QApplication *>(QCoreApplication::instance()); }

    // Draws the widget without showing it. The widget needs its size set beforehand, since the
    // pixel counts depend on the area.
    static QImage render(QWidget &w)
    {
        // Qt normally polishes a widget when it is first shown. Doing it here gives a hidden
        // widget its style before it is drawn.
        w.ensurePolished();
        // A fixed 32-bit format with alpha lets pixels be compared directly with QColor::rgba().
        return w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }
    // Counts exact matches, alpha included. Blended pixels at rounded corners and text edges do
    // not count, so callers use thresholds well below the full area.
    static int countPixels(const QImage &image, const QColor &color)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == color.rgba();
        return n;
    }

private:
    QPalette m_palette;
    QFont m_font;
    QString m_sheet;
    QVariant m_iconColor;
};

TEST_F(AppThemeApplyTest, PaletteFontAndIconColourFollowTheBrightness)
{
    // Starts with dark and switches to light at the end, so the second half also proves that a
    // later apply replaces the earlier one.
    AppTheme::apply(app(), Brightness::Dark);
    const QPalette p = QApplication::palette();
    EXPECT_EQ(p.color(QPalette::Window), AppColors::darkPaper);
    EXPECT_EQ(p.color(QPalette::WindowText), AppColors::paper2);
    EXPECT_EQ(p.color(QPalette::Base), AppColors::darkCard);
    EXPECT_EQ(p.color(QPalette::Highlight), AppColors::accent);
    EXPECT_EQ(p.color(QPalette::PlaceholderText), AppColors::muted);
    EXPECT_EQ(app().property(AppTheme::iconColorProperty).value<QColor>(), AppColors::darkInk2);
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), AppFonts::arabic);

    QWidget widget;
    // The widget has no palette of its own, so the answer has to come from the application.
    EXPECT_EQ(AppTheme::brightnessOf(&widget), Brightness::Dark);
    EXPECT_TRUE(AppTheme::of(&widget).isDark());

    // A subtree given the light palette is drawn light inside a dark application.
    QWidget lightPanel;
    lightPanel.setPalette(AppTheme::light().palette());
    // The child sets nothing itself; it inherits the light palette from its parent, which is what
    // the brightness lookup must honour.
    QWidget child(&lightPanel);
    EXPECT_EQ(AppTheme::brightnessOf(&child), Brightness::Light);

    AppTheme::apply(app(), Brightness::Light);
    // The widget was created under the dark theme, so this shows that existing widgets follow a
    // change too.
    EXPECT_EQ(AppTheme::brightnessOf(&widget), Brightness::Light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppColors::paper);
    EXPECT_EQ(app().property(AppTheme::iconColorProperty).value<QColor>(), AppColors::ink2);
}

TEST_F(AppThemeApplyTest, ThemeModesResolveToABrightness)
{
    EXPECT_EQ(AppTheme::resolve(ThemeMode::Light), Brightness::Light);
    EXPECT_EQ(AppTheme::resolve(ThemeMode::Dark), Brightness::Dark);
    // The offscreen platform's own palette is light.
    EXPECT_EQ(AppTheme::resolve(ThemeMode::System), Brightness::Light);
    // This call passes a ThemeMode, where the other tests pass a Brightness, so apply has to
    // resolve the mode itself.
    AppTheme::apply(app(), ThemeMode::Dark);
    // The system mode looks at the platform's palette, not at the dark one just applied.
    EXPECT_EQ(AppTheme::resolve(ThemeMode::System), Brightness::Light);
}

TEST_F(AppThemeApplyTest, StandardWidgetsTakeTheThemeColours)
{
    AppTheme::apply(app(), Brightness::Dark);

    QPushButton primary(QStringLiteral("Save"));
    // Being the default button is what marks it as the primary one; the plain button below gets
    // the card colour instead.
    primary.setDefault(true);
    primary.resize(120, 40);
    // The button covers 120 x 40 = 4800 pixels, so 500 proves a filled background while leaving
    // room for the label and corners.
    EXPECT_GT(countPixels(render(primary), AppColors::accent), 500);

    QPushButton outlined(QStringLiteral("Cancel"));
    outlined.resize(120, 40);
    EXPECT_GT(countPixels(render(outlined), AppColors::darkCard), 500);

    QLineEdit field;
    field.resize(200, 44);
    const QImage idle = render(field);
    EXPECT_GT(countPixels(idle, AppColors::darkCard), 1000);
    // The outline of a 200 x 44 field is roughly 480 pixels long, so over 100 matches means a
    // drawn border and not stray pixels.
    EXPECT_GT(countPixels(idle, AppColors::darkLine), 100);

    // Style sheet rules that depend on a property are not evaluated again when it changes.
    // Unpolishing and polishing makes the style look at the field afresh.
    field.setProperty("error", true);
    field.style()->unpolish(&field);
    field.style()->polish(&field);
    EXPECT_GT(countPixels(render(field), AppColors::dangerDark), 100);

    QComboBox combo;
    combo.addItems({QStringLiteral("Cash"), QStringLiteral("Card")});
    combo.resize(200, 44);
    const QImage comboImage = render(combo);
    EXPECT_GT(countPixels(comboImage, AppColors::darkCard), 1000);
    EXPECT_GT(countPixels(comboImage, AppColors::darkLine), 100);
    // Not polished again, unlike the field above: the combo box has to show the error border on
    // its next paint.
    combo.setProperty("error", true);
    EXPECT_GT(countPixels(render(combo), AppColors::dangerDark), 100);

    QCheckBox box(QStringLiteral("Active"));
    box.setChecked(true);
    box.resize(120, 30);
    EXPECT_GT(countPixels(render(box), AppColors::accent), 50);
    box.setChecked(false);
    // Zero is exact here: an unticked box may not show the accent colour anywhere, not even in its
    // border.
    EXPECT_EQ(countPixels(render(box), AppColors::accent), 0);
}

// A scroll bar whose style option the test can read.
class OpenScrollBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;
    // initStyleOption is protected in QScrollBar, so a subclass is needed to reach it. The option
    // is a snapshot; take it after range, value and size are set.
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider o;
        initStyleOption(&o);
        return o;
    }
};

TEST_F(AppThemeApplyTest, ScrollBarsAreOneThinStyleWithoutArrowsInBothDirections)
{
    AppTheme::apply(app(), Brightness::Light);
    struct Case
    {
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
    };
    // Covers right-to-left for both orientations, as a style may mirror a horizontal bar's parts
    // or use separate rules there.
    const Case cases[] = {{Qt::Vertical, Qt::LeftToRight},
                          {Qt::Vertical, Qt::RightToLeft},
                          {Qt::Horizontal, Qt::LeftToRight},
                          {Qt::Horizontal, Qt::RightToLeft}};
    // Collects the thickness from the four cases; a single element at the end means they agree.
    std::set<int> thicknesses;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.orientation == Qt::Vertical ? "vertical " : "horizontal ")
                                        << (c.direction == Qt::RightToLeft ? "rtl" : "ltr"));
        OpenScrollBar bar(c.orientation);
        bar.setLayoutDirection(c.direction);
        // With a range of 400 and a page of 100 the content is 500 long, so the page in view is
        // one fifth of it.
        bar.setRange(0, 400);
        bar.setPageStep(100);
        bar.setValue(200);
        // The length is fixed at 300 for the sums below, while the thickness stays the one the
        // style asks for.
        bar.resize(c.orientation == Qt::Vertical ? QSize(bar.sizeHint().width(), 300)
                                                 : QSize(300, bar.sizeHint().height()));
        const QStyleOptionSlider option = bar.option();
        QStyle *style = bar.style();
        for (auto arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
            EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).isEmpty());
        // The track is the whole bar; the thumb shows the share in view.
        EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar), bar.rect());
        const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        // One fifth of the 300 pixel track is 60.
        EXPECT_EQ(c.orientation == Qt::Vertical ? thumb.height() : thumb.width(), 60);
        // Half way, in either direction, the thumb sits in the middle of the track.
        EXPECT_EQ(c.orientation == Qt::Vertical ? thumb.center().y() : thumb.center().x(), 149);
        thicknesses.insert(c.orientation == Qt::Vertical ? bar.sizeHint().width() : bar.sizeHint().height());
        // Pressing where an arrow used to be moves a page, not a line.
        const QPoint nearEnd =
            c.orientation == Qt::Vertical ? QPoint(bar.width() / 2, 295) : QPoint(295, bar.height() / 2);
        // 295 lies five pixels from the end of the bar, where an arrow would be. Both arrows are
        // ruled out because mirroring can swap which one sits there.
        EXPECT_NE(style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, nearEnd, &bar),
                  QStyle::SC_ScrollBarAddLine);
        EXPECT_NE(style->hitTestComplexControl(QStyle::CC_ScrollBar, &option, nearEnd, &bar),
                  QStyle::SC_ScrollBarSubLine);
    }
    // Fatal on failure, as the next line dereferences the first element.
    ASSERT_EQ(thicknesses.size(), 1u);
    EXPECT_LE(*thicknesses.begin(), 10);
}

// A form that scrolls, with a drop-down and a spin box under its first field.
struct ScrollingForm
{
    // Takes ownership of content through setWidget, and the layout makes the controls children of
    // content. The area's destructor therefore deletes them, and nothing else may.
    QScrollArea area;
    QWidget *content = new QWidget;
    QLineEdit *name = new QLineEdit;
    QComboBox *combo = new QComboBox;
    QSpinBox *spin = new QSpinBox;

    ScrollingForm()
    {
        combo->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        // The middle of three entries, so a wheel step has room to change the index in either
        // direction. The spin box starts at 50 of 100 for the same reason.
        combo->setCurrentIndex(1);
        spin->setRange(0, 100);
        spin->setValue(50);
        auto *column = new QVBoxLayout(content);
        column->addWidget(name);
        column->addWidget(combo);
        column->addWidget(spin);
        // Makes the content far taller than the 300 pixel area, so there is something to scroll.
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(300, 300);
        area.show();
        area.activateWindow();
        // Focus takes effect only in the active window. Without this wait, the hasFocus checks
        // could run too early.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&area));
        // The user is typing in the first field.
        name->setFocus();
    }

    // Sends a wheel turn to the centre of the widget. One step is 120 units of angle, and a
    // negative count turns the wheel towards the user, which scrolls down.
    static void wheel(QWidget *over, int steps)
    {
        const QPoint at = over->rect().center();
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As the platform delivers it: only such a wheel event goes on to the parents.
        // (sendEvent would mark it as the application's own, which stays where it is sent).
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(over, &event);
    }
};

TEST_F(AppThemeApplyTest, DropDownsAndSpinBoxesTakeTheWheelOnlyWhenFocused)
{
    AppTheme::apply(app(), Brightness::Light);
    struct Case
    {
        const char *name;
        // Takes the form as an argument because the table is built before any form exists; each
        // case makes its own.
        std::function<QWidget *(ScrollingForm &)> control;
        std::function<int(ScrollingForm &)> value;
    };
    const Case cases[] = {
        {"drop-down", [](ScrollingForm &f) -> QWidget * { return f.combo; },
         [](ScrollingForm &f) { return f.combo->currentIndex(); }},
        {"spin box", [](ScrollingForm &f) -> QWidget * { return f.spin; },
         [](ScrollingForm &f) { return f.spin->value(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new form per case, so scroll position, focus and values left by one control do not
        // reach the next.
        ScrollingForm form;
        QWidget *control = c.control(form);
        const int before = c.value(form);

        // Scrolling down the form over the control moves the form, not the value.
        ASSERT_GT(form.area.verticalScrollBar()->maximum(), 0);
        // The first field has the focus here, so the control has to let the event pass on to the
        // scroll area.
        ScrollingForm::wheel(control, -1);
        EXPECT_EQ(c.value(form), before);
        EXPECT_GT(form.area.verticalScrollBar()->value(), 0);
        // Qt's default focus policy for both controls accepts focus from the wheel. If that
        // stayed, the first turn would focus the control and the next would change its value.
        EXPECT_FALSE(control->hasFocus());

        // Once the user has chosen the control, the wheel steps its value.
        form.area.verticalScrollBar()->setValue(0);
        // Focus is set in code here, standing in for the user's click or tab.
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        // The same downward turn as before, so focus is what makes the difference. By Qt's usual
        // stepping the drop-down goes from index 1 to 2 and the spin box from 50 to 49.
        ScrollingForm::wheel(control, -1);
        EXPECT_NE(c.value(form), before);
    }
}

} // namespace
