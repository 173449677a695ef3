/*
 * Checks the order status pill at three levels: the static lookups of label and tone, the static
 * measuring, and the widget that shows them. The widget's size and painting are compared with what
 * the static functions and the theme colours give for the same status. The active interface
 * language is shared by the whole process and decides the widget's label, so the tests that build
 * a badge set or clear it first. The lookups of label and size take their messages as an argument
 * and do not need this.
 */
#include "shared/widgets/order_status_badge.h"

#include "atom_rendering.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/status_colors.h"

#include <gtest/gtest.h>

using namespace atom_rendering;

namespace {

// Fetches the messages by language code, whatever language is active, so expected values do not
// depend on what the widget itself picked.
const AppLocalizations &english()
{
    return AppLocalizations::lookup(QStringLiteral("en"));
}

const AppLocalizations &arabic()
{
    return AppLocalizations::lookup(QStringLiteral("ar"));
}

// One status as it may be stored, with the label expected in each language and the tone of the
// pill.
struct StatusCase
{
    QString status;
    QString englishLabel;
    QString arabicLabel;
    QColor tone;
};

// The status is looked up lower-cased; "refunded" reads as the shared "Refund"; anything else
// is shown as stored on the neutral tone.
TEST(OrderStatusBadgeTest, EachStatusHasItsLabelAndTone)
{
    // "PENDING" and "Processing" show that letter case does not matter. "on_hold" has no label and
    // comes back unchanged in both languages, and a null status gives an empty label; both take
    // the neutral tone.
    const StatusCase cases[] = {
        {u"pending"_qs, u"Pending"_qs, u"قيد الانتظار"_qs, AppColors::warn},
        {u"PENDING"_qs, u"Pending"_qs, u"قيد الانتظار"_qs, AppColors::warn},
        {u"confirmed"_qs, u"Confirmed"_qs, u"مؤكد"_qs, AppColors::info},
        {u"Processing"_qs, u"Processing"_qs, u"قيد المعالجة"_qs, AppColors::info},
        {u"delivered"_qs, u"Delivered"_qs, u"تم التسليم"_qs, AppColors::accent},
        {u"completed"_qs, u"Completed"_qs, u"مكتمل"_qs, AppColors::accent},
        {u"cancelled"_qs, u"Cancelled"_qs, u"ملغي"_qs, AppColors::danger},
        {u"refunded"_qs, u"Refund"_qs, u"استرجاع"_qs, AppColors::warn},
        {u"on_hold"_qs, u"on_hold"_qs, u"on_hold"_qs, AppColors::muted},
        {QString(), QString(), QString(), AppColors::muted},
    };
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        EXPECT_EQ(OrderStatusBadge::label(c.status, english()), c.englishLabel);
        EXPECT_EQ(OrderStatusBadge::label(c.status, arabic()), c.arabicLabel);
        EXPECT_EQ(OrderStatusBadge::tone(c.status), c.tone);
    }
    // The table compares with the colour constant and would follow it if it changed; this literal
    // pins the value itself.
    EXPECT_EQ(OrderStatusBadge::tone(u"on_hold"_qs), app_colors_detail::argb(0xFF8A847E));
}

TEST(OrderStatusBadgeTest, TheLargePillHasLargerTextAndAWiderMargin)
{
    const QSizeF small = OrderStatusBadge::measure(u"pending"_qs, OrderStatusBadge::Size::small, english());
    const QSizeF large = OrderStatusBadge::measure(u"pending"_qs, OrderStatusBadge::Size::large, english());
    EXPECT_GT(large.height(), small.height());
    // The gap must exceed 10 pixels, so a large pill that is wider by only a pixel or two does not
    // pass.
    EXPECT_GT(large.width() - small.width(), 10);
}

// The widget and a delegate's painting draw the same pill: the widget is that drawing at its size.
TEST(OrderStatusBadgeTest, TheWidgetDrawsThePillInTheResolvedColoursOfItsTheme)
{
    // With no active language the badge takes its language from its layout direction, which the
    // loop below relies on.
    AppLocalizations::clearActive();
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        for (const Qt::LayoutDirection direction : bothDirections) {
            OrderStatusBadge badge(u"cancelled"_qs, OrderStatusBadge::Size::small);
            badge.setLayoutDirection(direction);
            setBrightness(badge, brightness);
            // Right to left stands for Arabic here, so the expected size is measured with the
            // messages the badge should have chosen.
            const AppLocalizations &messages = direction == Qt::RightToLeft ? arabic() : english();
            // Measuring gives fractions of a pixel; toSize() rounds them to the nearest whole, and
            // the widget's hint must round the same way.
            EXPECT_EQ(badge.sizeHint(),
                      OrderStatusBadge::measure(u"cancelled"_qs, OrderStatusBadge::Size::small, messages).toSize());
            const QImage image = render(badge, badge.sizeHint());
            const StatusColors::Pair colors = StatusColors::resolve(AppColors::danger, brightness);
            // The dark tints are translucent: drawn over nothing they keep their own alpha.
            EXPECT_TRUE(sameColor(pixelAt(image, image.width() / 2, 1), colors.background, 4));
            // The label must leave real marks in the foreground colour; the wide tolerance lets in
            // pixels blended at the edges of the letters.
            EXPECT_GT(inkOf(image, colors.foreground, 40).count, 10);
            expectWholeAtSizeHint(badge, colors.foreground);
        }
    }
}

TEST(OrderStatusBadgeTest, ANewStatusChangesTheLabelAndTheSize)
{
    AppLocalizations::clearActive();
    OrderStatusBadge badge(u"pending"_qs, OrderStatusBadge::Size::large);
    // Only the status changes between the two hints, so a difference must come from measuring the
    // new label again.
    const QSize before = badge.sizeHint();
    badge.setStatus(u"delivered"_qs);
    EXPECT_EQ(badge.status(), u"delivered"_qs);
    EXPECT_EQ(badge.accessibleName(), u"Delivered"_qs);
    EXPECT_NE(badge.sizeHint(), before);
}

// The active messages win over the direction: an Arabic interface reads Arabic labels.
TEST(OrderStatusBadgeTest, TheLabelFollowsTheInterfaceLanguage)
{
    // Set before the badge is built, and the badge is given no direction of its own, so the Arabic
    // label is due to the active language.
    AppLocalizations::setActive(u"ar"_qs);
    OrderStatusBadge badge(u"completed"_qs, OrderStatusBadge::Size::small);
    EXPECT_EQ(badge.accessibleName(), u"مكتمل"_qs);
    EXPECT_EQ(badge.sizeHint(),
              OrderStatusBadge::measure(u"completed"_qs, OrderStatusBadge::Size::small, arabic()).toSize());
    // The setting outlives the test, so it is cleared for those that follow.
    AppLocalizations::clearActive();
}

} // namespace
