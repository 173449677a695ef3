/*
 * Builds asset cards from small made-up assets and checks the texts, boxes, tones and pixels they
 * yield. The helpers supply the asset and a view whose direction and theme the card takes on, and
 * look a part up by its enum. Text and layout tests query the card's pieces without painting,
 * whereas the two pixel tests paint the card into an image and sample it at the boxes the same
 * card reports. The shared cardBox starts at the origin, so a piece's box serves directly as image
 * coordinates.
 */
#include "features/fixed_assets/ui/widgets/fixed_asset_card.h"

#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/widget_host.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

// An asset's painted card: what it reads in each language, where its parts stand in each
// direction, and the written-off bar drawn from the start edge in the status's tone.

namespace {

// The book value is price less depreciation and is left negative when more is written off than was
// paid: 1000 and 1500 give -500. The card is handed that figure as it is. Pass an empty optional
// for an asset with no location.
FixedAssetModel asset(AssetStatus status, double price, double accumulated, std::optional<QString> location)
{
    FixedAssetModel a;
    a.id = u"a-1"_qs;
    a.name = u"Delivery van"_qs;
    a.nameAr = u"سيارة التوصيل"_qs;
    a.purchasePrice = price;
    a.accumulatedDepreciation = accumulated;
    a.currentValue = price - accumulated;
    a.status = status;
    a.location = std::move(location);
    return a;
}

struct Context
{
    explicit Context(Qt::LayoutDirection direction, Brightness brightness = Brightness::Light)
        : host(brightness, direction), view(host.show(new QWidget, 420))
    {
    }
    // The host must be declared before the view: members are initialised in declaration order, and
    // the view comes from host.show().
    WidgetHost host;
    QWidget *view;
};

QString textOf(const FixedAssetCard &card, FixedAssetCardPart part)
{
    // A part the card left out has no piece, so a marker text takes its place: the comparison then
    // fails readably instead of reading through a null pointer.
    const FixedAssetCardPiece *piece = card.find(part);
    return piece ? piece->text : QStringLiteral("<none>");
}

const QRectF cardBox(0, 0, 400, FixedAssetCard::height());

} // namespace

TEST(FixedAssetCardTest, readsTheAssetInTheViewsLanguage)
{
    // Direction selects the language: left to right expects English, right to left Arabic, while
    // digits and separators stay the same in both. The share is accumulated over price to one
    // decimal, so 12000 of 60000 reads 20.0% and 1000 of 3000 reads 33.3%. In the last case 1500
    // of 1000 would be 150%: the share stops at 100.0% and the book value of -500 reads 0, but the
    // accumulated amount is still shown as 1,500.
    const struct
    {
        Qt::LayoutDirection direction;
        AssetStatus status;
        double price, accumulated;
        QString name, badge, share, shareLabel, purchaseLabel, purchase, book, accumulatedText;
    } cases[] = {
        {Qt::LeftToRight, AssetStatus::active, 60000, 12000, u"Delivery van"_qs, u"Active"_qs, u"20.0%"_qs,
         u"Depreciation"_qs, u"Purchase"_qs, u"60,000"_qs, u"48,000"_qs, u"12,000"_qs},
        {Qt::RightToLeft, AssetStatus::active, 60000, 12000, u"سيارة التوصيل"_qs, u"نشط"_qs, u"20.0%"_qs,
         u"الإهلاك"_qs, u"سعر الشراء"_qs, u"60,000"_qs, u"48,000"_qs, u"12,000"_qs},
        {Qt::LeftToRight, AssetStatus::fullyDepreciated, 1000, 900, u"Delivery van"_qs, u"Fully Depreciated"_qs,
         u"90.0%"_qs, u"Depreciation"_qs, u"Purchase"_qs, u"1,000"_qs, u"100"_qs, u"900"_qs},
        {Qt::RightToLeft, AssetStatus::disposed, 3000, 1000, u"سيارة التوصيل"_qs, u"مستبعد"_qs, u"33.3%"_qs,
         u"الإهلاك"_qs, u"سعر الشراء"_qs, u"3,000"_qs, u"2,000"_qs, u"1,000"_qs},
        // Written off past its price: the share and the book value stay within bounds.
        {Qt::LeftToRight, AssetStatus::active, 1000, 1500, u"Delivery van"_qs, u"Active"_qs, u"100.0%"_qs,
         u"Depreciation"_qs, u"Purchase"_qs, u"1,000"_qs, u"0"_qs, u"1,500"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.badge.toStdString());
        Context context(c.direction);
        const FixedAssetCard card(cardBox, asset(c.status, c.price, c.accumulated, u"Depot"_qs), context.view);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::name), c.name);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::location), u"Depot");
        EXPECT_EQ(textOf(card, FixedAssetCardPart::badge), c.badge);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::share), c.share);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::shareLabel), c.shareLabel);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::purchaseLabel), c.purchaseLabel);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::purchase), c.purchase);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::book), c.book);
        EXPECT_EQ(textOf(card, FixedAssetCardPart::accumulated), c.accumulatedText);
        // The expected tone is looked up for the same view rather than written as a colour, so a
        // change of palette does not break the test.
        EXPECT_EQ(card.tone(), AssetTexts::tone(context.view, c.status));
        EXPECT_GE(card.fraction(), 0.0);
        EXPECT_LE(card.fraction(), 1.0);
    }
}

TEST(FixedAssetCardTest, theStatusesAreToldApartByTheirBadgeAndTone)
{
    // One view serves the three cards, so theme and direction cannot account for a difference.
    // Badge colours must differ in every pair; tones are compared for two pairs, and active
    // against disposed is left open, so those two may share a tone.
    Context context(Qt::LeftToRight);
    const FixedAssetCard active(cardBox, asset(AssetStatus::active, 100, 10, {}), context.view);
    const FixedAssetCard done(cardBox, asset(AssetStatus::fullyDepreciated, 100, 90, {}), context.view);
    const FixedAssetCard disposed(cardBox, asset(AssetStatus::disposed, 100, 10, {}), context.view);
    EXPECT_NE(active.badgeColors(), done.badgeColors());
    EXPECT_NE(done.badgeColors(), disposed.badgeColors());
    EXPECT_NE(active.badgeColors(), disposed.badgeColors());
    EXPECT_NE(active.tone(), done.tone());
    EXPECT_NE(done.tone(), disposed.tone());
}

TEST(FixedAssetCardTest, thePartsStandFromTheStartEdgeInEitherDirection)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Context context(direction);
        // A location is given because the test reads that part's box, and a card without one has
        // no such piece.
        const FixedAssetCard card(cardBox, asset(AssetStatus::active, 60000, 12000, u"Depot"_qs), context.view);
        const QRectF tile = card.find(FixedAssetCardPart::tile)->box;
        const QRectF name = card.find(FixedAssetCardPart::name)->box;
        const QRectF badge = card.find(FixedAssetCardPart::badge)->box;
        const QRectF location = card.find(FixedAssetCardPart::location)->box;
        // Start: the tile; end: the badge; the names between them, overlapping neither.
        if (rtl) {
            EXPECT_DOUBLE_EQ(tile.right(), cardBox.right() - FixedAssetCard::paddingX);
            EXPECT_DOUBLE_EQ(badge.left(), cardBox.left() + FixedAssetCard::paddingX);
            EXPECT_LE(name.right(), tile.left());
            EXPECT_GE(name.left(), badge.right());
        } else {
            EXPECT_DOUBLE_EQ(tile.left(), cardBox.left() + FixedAssetCard::paddingX);
            EXPECT_DOUBLE_EQ(badge.right(), cardBox.right() - FixedAssetCard::paddingX);
            EXPECT_GE(name.left(), tile.right());
            EXPECT_LE(name.right(), badge.left());
        }
        EXPECT_GE(location.top(), name.bottom());
        // Each amount stands under the start of its label, narrower than its column.
        for (const auto &[label, amount] :
             {std::pair{FixedAssetCardPart::purchaseLabel, FixedAssetCardPart::purchase},
              std::pair{FixedAssetCardPart::bookLabel, FixedAssetCardPart::book},
              std::pair{FixedAssetCardPart::accumulatedLabel, FixedAssetCardPart::accumulated}}) {
            const QRectF column = card.find(label)->box;
            const QRectF figure = card.find(amount)->box;
            EXPECT_DOUBLE_EQ(rtl ? figure.right() : figure.left(), rtl ? column.right() : column.left());
            // Without this check a figure box as wide as its column would pass the edge test above
            // in both directions and show nothing about its side.
            EXPECT_LT(figure.width(), column.width());
            EXPECT_GE(figure.top(), column.bottom());
        }
        // Every part stays inside the card.
        for (const FixedAssetCardPiece &piece : card.pieces())
            EXPECT_TRUE(cardBox.contains(piece.box)) << int(piece.part);
    }
}

TEST(FixedAssetCardTest, aCardWithoutALocationCentresItsNameOnTheTileAndKeepsItsHeight)
{
    Context context(Qt::LeftToRight);
    // An absent location and one holding a null string must be treated alike: no location piece at
    // all, not an empty line that pushes the name up.
    for (const std::optional<QString> &none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        const FixedAssetCard card(cardBox, asset(AssetStatus::active, 100, 10, none), context.view);
        EXPECT_EQ(card.find(FixedAssetCardPart::location), nullptr);
        const QRectF tile = card.find(FixedAssetCardPart::tile)->box;
        EXPECT_NEAR(card.find(FixedAssetCardPart::name)->box.center().y(), tile.center().y(), 0.5);
    }
}

// The bar is filled from the start edge to the share written off, in the status's tone, over a
// pale track of it, in both themes and directions.
TEST(FixedAssetCardTest, theBarIsFilledFromTheStartEdge)
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            const bool rtl = direction == Qt::RightToLeft;
            SCOPED_TRACE(std::string(rtl ? "rtl " : "ltr ") + (brightness == Brightness::Dark ? "dark" : "light"));
            Context context(direction, brightness);
            // The status sets the tone and the amounts set the share, so a fully depreciated asset
            // with 250 of 1000 gives a bar a quarter full in that status's tone.
            const FixedAssetCard card(cardBox, asset(AssetStatus::fullyDepreciated, 1000, 250, {}), context.view);
            const QColor background = AppTheme::of(brightness).mode.card;
            QImage image(cardBox.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised pixels, so it is filled first; the theme's card
            // colour lets the last check tell the track from the bare surface.
            image.fill(background);
            {
                // The enclosing block ends the painter before the pixels are read.
                QPainter painter(&image);
                card.paint(painter);
            }
            const QRectF bar = card.find(FixedAssetCardPart::bar)->box;
            const int y = int(bar.center().y());
            const int start = int(rtl ? bar.right() - 6 : bar.left() + 6);
            const int end = int(rtl ? bar.left() + 6 : bar.right() - 6);
            // A quarter is written off: filled a fifth of the way in, the track three quarters in.
            const int filled = int(rtl ? bar.right() - bar.width() / 5 : bar.left() + bar.width() / 5);
            // For a bar 200 wide read left to right, the fill ends 50 from the left, so the sample
            // at 40 is filled and this one at 150 is track.
            const int track = int(rtl ? bar.right() - bar.width() * 0.75 : bar.left() + bar.width() * 0.75);
            // The last argument is how far the colours may differ: small where the tone must
            // match, 30 where the pixel must clearly be something else, and 2 for the background,
            // so that even a pale track counts as drawn.
            EXPECT_TRUE(sameColor(pixelAt(image, start, y), card.tone(), 6));
            EXPECT_TRUE(sameColor(pixelAt(image, filled, y), card.tone(), 6));
            EXPECT_FALSE(sameColor(pixelAt(image, track, y), card.tone(), 30));
            EXPECT_FALSE(sameColor(pixelAt(image, end, y), card.tone(), 30));
            EXPECT_FALSE(sameColor(pixelAt(image, track, y), background, 2));
        }
}

TEST(FixedAssetCardTest, aTextKeptBetweenPaintsStandsWhereALineDrawnInItsBoxWould)
{
    // The labels and figures that fit are drawn from kept layouts; each must land on the pixels a
    // line drawn in its box lands on, on the side the interface reads from.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        Context context(direction);
        const FixedAssetCard card(cardBox, asset(AssetStatus::active, 1000, 250, u"Store"_qs), context.view);
        const QColor background = AppTheme::of(Brightness::Light).mode.card;
        // Gives a fresh image each time, because painting twice on the same one would darken the
        // antialiased edges of the text and spoil the comparison.
        const auto blank = [&] {
            QImage image(cardBox.size().toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(background);
            return image;
        };
        // The second paint draws from what the first kept.
        QImage painted = blank();
        for (int paint = 0; paint < 2; ++paint) {
            painted = blank();
            QPainter painter(&painted);
            card.paint(painter);
        }
        for (const FixedAssetCardPart part : {FixedAssetCardPart::shareLabel, FixedAssetCardPart::share,
                                              FixedAssetCardPart::purchaseLabel, FixedAssetCardPart::book}) {
            SCOPED_TRACE(std::string(rtl ? "rtl " : "ltr ") + std::to_string(int(part)));
            const FixedAssetCardPiece *piece = card.find(part);
            ASSERT_NE(piece, nullptr);
            ASSERT_EQ(piece->elide, Qt::ElideNone);
            QImage expected = blank();
            {
                QPainter painter(&expected);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setFont(piece->style.font());
                // An invalid colour in the style means the theme's text colour, a fallback the
                // expected line has to apply for itself.
                painter.setPen(piece->style.color.isValid() ? piece->style.color
                                                            : AppTheme::of(Brightness::Light).mode.text);
                DataText::draw(painter, piece->box, piece->alignment | Qt::AlignVCenter, piece->text, direction,
                               Qt::ElideNone);
            }
            // The box is widened to whole pixels, then clipped to the image so that pixelColor()
            // is not asked for a point outside it.
            const QRect box = piece->box.toAlignedRect().intersected(painted.rect());
            int inked = 0;
            int differing = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x) {
                    // Only where the line inks: the share and its label share one row.
                    const QColor want = expected.pixelColor(x, y);
                    if (want == background)
                        continue;
                    ++inked;
                    differing += bool(sameColor(painted.pixelColor(x, y), want, 40)) ? 0 : 1;
                }
            // An expected line that drew nothing would have no differing pixels and pass, so some
            // ink is required first.
            EXPECT_GT(inked, 10);
            // Antialiasing may shade an edge pixel apart; a text on the wrong side misses most.
            EXPECT_LT(differing, inked / 10 + 2);
        }
    }
}
