/*
 * Checks the text widgets for amounts, figures and plain text: how a number is formatted, how a
 * laid-over style merges with the widget's own, and how text is wrapped, cut and measured. Most
 * checks read resolvedStyle(), linesAt() or the size methods directly. The direction tests also
 * render the widgets, so that text which is mirrored or clipped shows up.
 */
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include "atom_rendering.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

using namespace atom_rendering;

namespace {

TEST(VAmountTextTest, ShowsWholeUnitsWithGroupingByDefault)
{
    // 1234.5 tells the rounding rule: a half goes up to 1,235, where rounding to the even
    // neighbour would give 1,234.
    const std::pair<double, const char *> cases[] = {
        {1234.5, "1,235"}, {0.4, "0"}, {-1500, "-1,500"}, {1234567.0, "1,234,567"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(VAmountText(value).text(), QString::fromUtf8(text)) << value;

    VAmountText withSymbol(12.5, 2, QStringLiteral("SAR "));
    EXPECT_EQ(withSymbol.text(), QStringLiteral("SAR 12.50"));
    // The minus sign goes before the symbol, not between it and the digits, and the two decimals
    // and the symbol outlast a new value.
    withSymbol.setValue(-3);
    EXPECT_EQ(withSymbol.text(), QStringLiteral("-SAR 3.00"));
}

TEST(VAmountTextTest, KeepsWesternDigitsLeftToRightInTheArabicInterface)
{
    // The parent is right to left, so the amount has to set its own direction instead of
    // inheriting the page's.
    QWidget arabicPage;
    arabicPage.setLayoutDirection(Qt::RightToLeft);
    auto *amount = new VAmountText(-1500, &arabicPage);
    EXPECT_EQ(amount->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(amount->text(), QStringLiteral("-1,500"));

    // Drawn the same, pixel for pixel, as on an English page.
    WidgetHost englishPage;
    auto *english = new VAmountText(-1500, &englishPage.window());
    // Both are rendered at one size, because images of different sizes never compare equal.
    EXPECT_EQ(render(*amount, english->sizeHint()), render(*english, english->sizeHint()));
}

TEST(VAmountTextTest, ColoursFollowTheThemeAndAStyleIsLaidOver)
{
    VAmountText amount(99);
    EXPECT_EQ(amount.resolvedStyle().color, AppColors::ink);
    EXPECT_EQ(amount.resolvedStyle().size, 13);
    EXPECT_EQ(amount.resolvedStyle().weight, 600);
    EXPECT_EQ(amount.resolvedStyle().families, AppFonts::mono());
    // The default colour is looked up again when the theme changes, not fixed at construction.
    setBrightness(amount, Brightness::Dark);
    EXPECT_EQ(amount.resolvedStyle().color, AppColors::paper2);

    // Only the size is set, so the weight stays 600 and the colour still comes from the dark theme
    // chosen above.
    VTextStyle bigger;
    bigger.size = 20;
    amount.setStyle(bigger);
    EXPECT_EQ(amount.resolvedStyle().size, 20);
    EXPECT_EQ(amount.resolvedStyle().weight, 600) << "fields the style leaves unset keep the amount's own";
    EXPECT_EQ(amount.resolvedStyle().color, AppColors::paper2);
}

TEST(VMonoTextTest, AStyleFontSizeReplacesTheSizeButKeepsItsOtherMetrics)
{
    // Letter spacing is an absolute length here: it stays -0.56 at size 22 and is not rescaled
    // with the font.
    VMonoText figure(QStringLiteral("12,400"), VMonoSize::stat);
    VTextStyle style;
    style.size = 22;
    figure.setStyle(style);
    const AppTextStyle s = figure.resolvedStyle();
    EXPECT_EQ(s.size, 22);
    EXPECT_EQ(s.weight, 700);
    EXPECT_DOUBLE_EQ(s.letterSpacing, -0.56);
    EXPECT_DOUBLE_EQ(s.lineHeight, 1.1);
    EXPECT_EQ(s.families, AppFonts::mono());
}

TEST(VMonoTextTest, AGivenColourAndWeightReplaceTheSizes)
{
    VMonoText figure(QStringLiteral("12%"), VMonoSize::sm);
    EXPECT_EQ(figure.resolvedStyle().color, AppTheme::of(Brightness::Light).mode.text);
    setBrightness(figure, Brightness::Dark);
    EXPECT_EQ(figure.resolvedStyle().color, AppTheme::of(Brightness::Dark).mode.text);
    // A given colour wins over the theme's, even with the dark theme on. The size, 11, is
    // untouched.
    figure.setColor(AppColors::danger);
    figure.setFontWeight(800);
    EXPECT_EQ(figure.resolvedStyle().color, AppColors::danger);
    EXPECT_EQ(figure.resolvedStyle().weight, 800);
    EXPECT_EQ(figure.resolvedStyle().size, 11);
}

TEST(VMonoTextTest, ALineLimitCutsTheLastLine)
{
    const QString number = QStringLiteral("INV-2026-000123 INV-2026-000124 INV-2026-000125");
    VMonoText text(number, VMonoSize::md);
    // Half of the one-line width forces at least one wrap.
    const qreal width = text.sizeHint().width() / 2.0;
    EXPECT_GE(text.linesAt(width).size(), 2);

    text.setMaxLines(1);
    const QStringList cut = text.linesAt(width);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.front().endsWith(QChar(0x2026))) << cut.front().toStdString();
    // The ellipsis counts towards the width: text is dropped until the rest and the ellipsis fit
    // together.
    EXPECT_LE(QFontMetricsF(text.resolvedStyle().font()).horizontalAdvance(cut.front()), width);

    // ElideNone keeps the limit of one line but adds no ellipsis. The height is that of one line,
    // 13 * 1.4 = 18.2, rounded up to 19.
    text.setOverflow(Qt::ElideNone);
    EXPECT_FALSE(text.linesAt(width).front().contains(QChar(0x2026)));
    EXPECT_EQ(text.heightForWidth(int(width)), int(std::ceil(13 * 1.4)));
}

TEST(VMonoTextTest, WrappedLinesAreSpacedByTheLineHeight)
{
    VText text(QStringLiteral("one two three four five six"), AppTextStyle::sans(13, 400).withLineHeight(1.6));
    // A third of the one-line width needs three lines or more.
    const int width = text.sizeHint().width() / 3;
    const qsizetype lines = text.linesAt(width).size();
    EXPECT_GE(lines, 3);
    // The total is rounded up once, not line by line: six lines give 124.8 and so 125, while
    // rounding each line to 21 would give 126.
    EXPECT_EQ(text.heightForWidth(width), int(std::ceil(qreal(lines) * 13 * 1.6)));
}

// Markup in data is shown as the characters it is made of.
TEST(VMonoTextTest, TextIsNeverReadAsMarkup)
{
    const QString raw = QStringLiteral("<b>12</b> &amp;");
    VText text(raw, AppTextStyle::sans(13, 400));
    // At width 1000 nothing wraps, so the single line must equal the raw string, tags and entity
    // included. The width is measured on the same raw characters.
    EXPECT_EQ(text.linesAt(1000), QStringList{raw});
    EXPECT_EQ(text.sizeHint().width(),
              int(std::ceil(QFontMetricsF(text.resolvedStyle().font()).horizontalAdvance(raw))));
}

TEST(VMonoTextTest, TextIsWholeAtItsSizeHintInEitherDirection)
{
    for (Qt::LayoutDirection direction : bothDirections) {
        WidgetHost host(Brightness::Light, direction);
        auto *figure = new VMonoText(QStringLiteral("SAR 1,234,567.89"), VMonoSize::xl, &host.window());
        expectWholeAtSizeHint(*figure, AppColors::ink);
        auto *amount = new VAmountText(-98765.4, &host.window());
        expectWholeAtSizeHint(*amount, AppColors::ink);
        // This sample holds a newline as well, so the check covers more than one-line figures.
        auto *arabic = new VText(QStringLiteral("هل أنت متأكد من حذف هذا المنتج؟\nسطر ثانٍ"),
                                 AppTextStyle::sans(13, 400, AppColors::ink2).withLineHeight(1.6), &host.window());
        expectWholeAtSizeHint(*arabic, AppColors::ink2);
    }
}

} // namespace
