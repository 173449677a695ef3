// The card under a dialog's content: its colour in each theme and its rounded corners.

#include "shared/widgets/v_dialog_card.h"

#include "atom_rendering.h"
#include "core/theme/app_colors.h"

#include <gtest/gtest.h>

using namespace atom_rendering;

TEST(VDialogCard, fillsTheThemesCardColourInsideRoundedCorners)
{
    const struct
    {
        Brightness brightness;
        QColor fill;
    } cases[] = {{Brightness::Light, AppColors::white}, {Brightness::Dark, AppColors::darkCard}};
    for (const auto &c : cases) {
        // Names the theme in any failure, since both rounds run the same checks.
        SCOPED_TRACE(c.brightness == Brightness::Light ? "light" : "dark");
        VDialogCard card;
        // The brightness is set on a card that already exists, and before it is rendered, so the
        // fill has to follow it.
        setBrightness(card, c.brightness);
        const QImage image = render(card, QSize(240, 160));
        // The centre of the 240 by 160 image; a difference of 2 is tolerated in the fill.
        EXPECT_TRUE(closeTo(image.pixelColor(120, 80), c.fill, 2)) << "the middle";
        EXPECT_TRUE(closeTo(image.pixelColor(120, 1), c.fill, 2)) << "the top edge, away from the corners";
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "a rounded corner leaves the dialog's backdrop";
        // The last pixel of the image, so the corner diagonally opposite is checked as well.
        EXPECT_EQ(image.pixelColor(239, 159).alpha(), 0);
    }
}
