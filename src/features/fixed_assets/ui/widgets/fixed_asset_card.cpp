/*
 * Lays out and paints one asset's card. The constructor does the measuring: it turns the asset
 * into a list of placed pieces, left to right, and flips their boxes at the end for a
 * right-to-left interface; paint() then walks that list. The height is summed separately from the
 * same styles and gaps, so a new row has to be added in both places. Text widths and prepared
 * layouts are kept in two static tables shared by all cards; nothing locks them, so cards have to
 * be built and painted on one thread.
 */
#include "features/fixed_assets/ui/widgets/fixed_asset_card.h"

#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icon_source.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QStyle>
#include <QTextOption>

#include <algorithm>

namespace {

// The row gap, line gap and bar height serve both to place the pieces and to sum the card's
// height, so a change here moves both together.
constexpr qreal assetCardRowGap = 10;
constexpr qreal assetCardTileGap = 12;
constexpr qreal assetCardLineGap = 2;
constexpr qreal assetCardBarHeight = 6;
constexpr qreal assetCardColumnGap = 8;
constexpr int assetCardIconEdge = 20;

// The empty colour stays invalid on purpose of the drawing: paint() puts the theme's text colour
// in its place.
AppTextStyle assetNameStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700);
}
AppTextStyle assetSmallStyle(const QColor &color)
{
    return AppTextStyle::fromMetrics(AppTypeScale::bodySmall, color);
}
AppTextStyle assetCaptionStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted);
}
// As the amounts read elsewhere: monospaced, left to right.
AppTextStyle assetAmountStyle(Brightness brightness)
{
    return AppTextStyle::mono(13, 600, AppColors::pick(brightness, AppColors::ink, AppColors::paper2))
        .withLineHeight(1.4);
}

// Follows the same split as AssetTexts::tone(), so a new status needs a case in both; without one
// its badge looks like that of an active asset.
VBadgeVariant assetBadgeVariant(AssetStatus status)
{
    switch (status) {
    case AssetStatus::fullyDepreciated:
        return VBadgeVariant::warn;
    case AssetStatus::disposed:
        return VBadgeVariant::danger;
    case AssetStatus::active:
        break;
    }
    return VBadgeVariant::ok;
}

// Whether a text of the card's own (a label, a percentage) fits its box uncut. Those texts are
// few and come back on every card of every paint: measured once, they are drawn without the
// ellipsis pass, which lays the text out a second time.
Qt::TextElideMode assetElideFor(const QString &text, const AppTextStyle &style, qreal width)
{
    static QHash<QString, qreal> widths;
    const QFont font = style.font();
    // The font belongs in the key because the same text is wider in a bolder or larger one. The
    // colour does not change the width and is left out.
    const QString key = font.key() + u'\n' + text;
    auto found = widths.constFind(key);
    if (found == widths.constEnd()) {
        // The table is emptied whole once it holds 513 entries, which bounds its size; later texts
        // are simply measured again. Clearing comes before the insert, so the iterator taken from
        // the insert stays valid.
        if (widths.size() > 512)
            widths.clear();
        found = widths.insert(key, QFontMetricsF(font).horizontalAdvance(text));
    }
    return *found <= width ? Qt::ElideNone : Qt::ElideRight;
}

// A text known to fit its box, drawn from a layout kept between paints: the labels and most
// figures come back on every card of every frame, and laying them out again was most of a
// card's cost. Keyed by font, direction and text, so a new language or theme finds its own.
void assetDrawFitted(QPainter &painter, const FixedAssetCardPiece &piece, Qt::LayoutDirection interface)
{
    static QHash<QString, QStaticText> layouts;
    // The direction comes from the text itself, not from the interface, which decides only the
    // side of the box the text stands on.
    const Qt::LayoutDirection direction = DataText::direction(piece.text);
    const QFont &font = painter.font();
    const QString key = font.key() + (direction == Qt::RightToLeft ? u'\x1' : u'\x2') + piece.text;
    auto found = layouts.find(key);
    if (found == layouts.end()) {
        if (layouts.size() > 512)
            layouts.clear();
        QStaticText layout(piece.text);
        // Plain text takes the painter's pen when it is drawn, so one kept layout serves any
        // colour and the colour needs no place in the key.
        layout.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setPerformanceHint(QStaticText::AggressiveCaching);
        // Laying out now, with the painter's current font, makes the size read below the right
        // one. The caller must therefore set the piece's font on the painter first, as paint()
        // does.
        layout.prepare(QTransform(), font);
        found = layouts.insert(key, layout);
    }
    const QSizeF size = found->size();
    // Where a single line drawn in the box would stand: at its visual side, centred in height.
    const Qt::Alignment side = QStyle::visualAlignment(interface, piece.alignment & Qt::AlignHorizontal_Mask);
    // The mask keeps AlignAbsolute, so amounts stay at the left of their box in either direction,
    // while leading labels turn to the right in a right-to-left interface. A trailing text 40 wide
    // in a box ending at 300 starts at 260 left to right, and at the box's left edge right to
    // left.
    const qreal x = side & Qt::AlignRight ? piece.box.right() - size.width() : piece.box.left();
    const qreal y = piece.box.top() + (piece.box.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(x, y), *found);
}

// Takes the taller of the tile and the two text lines, counting the location line even for an
// asset without one. With lines of 24 and 16, for example, the pair needs 42 with its gap and
// outgrows the tile's 40.
qreal assetTopHeight()
{
    const qreal names = assetNameStyle().lineHeightPx() + assetCardLineGap + assetSmallStyle({}).lineHeightPx();
    return std::max(FixedAssetCard::tileSide, names);
}

// Light is passed only to complete the call: brightness changes the colour of the amount, not its
// line height, so no theme is needed here.
qreal assetValuesHeight()
{
    return assetCaptionStyle().lineHeightPx() + assetCardLineGap + assetAmountStyle(Brightness::Light).lineHeightPx();
}

} // namespace

// Places the pieces as if the interface ran left to right, with y moving down row by row, and
// mirrors them last, once every box stands. The asset and the widget are read only here, so a card
// has to be built anew when the asset, the language or the theme changes.
FixedAssetCard::FixedAssetCard(const QRectF &card, const FixedAssetModel &asset, const QWidget *context)
    : m_card(card), m_rtl(ResponsiveContext::isRtl(context)), m_brightness(AppTheme::brightnessOf(context)),
      m_fraction(std::clamp(asset.depreciationPercentage() / 100.0, 0.0, 1.0)),
      m_tone(AssetTexts::tone(context, asset.status)),
      m_badge(VStatusBadge::resolveColors(assetBadgeVariant(asset.status), m_brightness))
{
    const auto tr = [context](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(context, english, arabic);
    };
    const QRectF inner = card.adjusted(paddingX, paddingY, -paddingX, -paddingY);
    const qreal top = assetTopHeight();

    // The first row: the tile, the names and the badge at the end.
    m_pieces.push_back({FixedAssetCardPart::tile, QRectF(inner.left(), inner.top(), tileSide, tileSide), {}, {}});
    const QString status = AssetTexts::status(context, asset.status);
    // The badge takes its natural size, but at most half the row's width and no more than the
    // row's height, so a long status still leaves room for the name.
    const QSizeF badge = QSizeF(VStatusBadge::sizeFor(status, m_badge)).boundedTo(QSizeF(inner.width() / 2, top));
    const QRectF badgeBox(inner.right() - badge.width(), inner.top(), badge.width(), badge.height());
    m_pieces.push_back({FixedAssetCardPart::badge, badgeBox, status, {}});
    const qreal namesLeft = inner.left() + tileSide + assetCardTileGap;
    // The room between tile and badge, less a gap on each side, and zero rather than negative on a
    // very narrow card. A card 360 wide has 332 inside its padding; with a badge 70 wide the names
    // get 262 - 12 - 52 = 198.
    const qreal namesWidth = std::max(0.0, badgeBox.left() - assetCardTileGap - namesLeft);
    const AppTextStyle name = assetNameStyle();
    const bool located = asset.location && !asset.location->isEmpty();
    // Without a location the name stands level with the middle of the tile.
    const qreal nameTop = located ? inner.top() : inner.top() + std::max(0.0, (tileSide - name.lineHeightPx()) / 2);
    m_pieces.push_back({FixedAssetCardPart::name, QRectF(namesLeft, nameTop, namesWidth, name.lineHeightPx()),
                        AssetTexts::displayName(context, asset), name});
    if (located) {
        const AppTextStyle small = assetSmallStyle(AppColors::muted);
        m_pieces.push_back({FixedAssetCardPart::location,
                            QRectF(namesLeft, nameTop + name.lineHeightPx() + assetCardLineGap, namesWidth,
                                   small.lineHeightPx()),
                            *asset.location, small});
    }

    // Measured from the shared top height, not from the last name line, so the bar stands at the
    // same level with or without a location.
    qreal y = inner.top() + top + assetCardRowGap;
    m_pieces.push_back({FixedAssetCardPart::bar, QRectF(inner.left(), y, inner.width(), assetCardBarHeight), {}, {}});
    y += assetCardBarHeight + assetCardRowGap;

    const AppTextStyle shareStyle = assetSmallStyle({});
    // The label and the percentage use this same full-width box and stand at its opposite ends
    // through their leading and trailing alignment.
    const QRectF shareRow(inner.left(), y, inner.width(), shareStyle.lineHeightPx());
    const QString shareLabel = tr(u"Depreciation"_qs, u"الإهلاك"_qs);
    m_pieces.push_back({FixedAssetCardPart::shareLabel, shareRow, shareLabel, shareStyle, Qt::AlignLeading,
                        assetElideFor(shareLabel, shareStyle, shareRow.width())});
    // The figure is written from the unclamped percentage, while the bar uses the clamped
    // fraction: a value of 104 would fill the bar and read 104.0%.
    const QString share = QString::number(asset.depreciationPercentage(), 'f', 1) + u'%';
    const AppTextStyle shareFigure = shareStyle.withColor(m_tone).withWeight(700);
    m_pieces.push_back({FixedAssetCardPart::share, shareRow, share, shareFigure, Qt::AlignTrailing,
                        assetElideFor(share, shareFigure, shareRow.width())});
    y += shareRow.height() + assetCardRowGap;

    // Three equal columns, each a muted label over its amount.
    const struct
    {
        FixedAssetCardPart label, amount;
        QString text;
        double value;
    } columns[] = {
        {FixedAssetCardPart::purchaseLabel, FixedAssetCardPart::purchase, tr(u"Purchase"_qs, u"سعر الشراء"_qs),
         asset.purchasePrice},
        {FixedAssetCardPart::bookLabel, FixedAssetCardPart::book, tr(u"Book Value"_qs, u"القيمة الدفترية"_qs),
         asset.bookValue()},
        {FixedAssetCardPart::accumulatedLabel, FixedAssetCardPart::accumulated,
         tr(u"Acc. Depr."_qs, u"الإهلاك المتراكم"_qs), asset.accumulatedDepreciation},
    };
    // Three columns have two gaps between them: an inner width of 332 leaves 316, so each column
    // is about 105.3 wide and the second starts about 113.3 from the inner edge.
    const qreal columnWidth = std::max(0.0, (inner.width() - 2 * assetCardColumnGap) / 3);
    const AppTextStyle caption = assetCaptionStyle();
    const AppTextStyle amount = assetAmountStyle(m_brightness);
    for (int i = 0; i < 3; ++i) {
        const qreal left = inner.left() + i * (columnWidth + assetCardColumnGap);
        m_pieces.push_back({columns[i].label, QRectF(left, y, columnWidth, caption.lineHeightPx()), columns[i].text,
                            caption, Qt::AlignLeading, assetElideFor(columns[i].text, caption, columnWidth)});
        // The amount, as wide as its figures, stands at the start of its column under the label:
        // on the right in Arabic once mirrored, though it reads left to right.
        const QString figure = AssetTexts::amount(columns[i].value);
        // Measured directly because the box needs the width itself, not just whether it fits.
        // Figures 60 wide get a box of 62; when the natural width exceeds the column, the box
        // stops at the column and the text is cut with an ellipsis.
        const qreal natural = QFontMetricsF(amount.font()).horizontalAdvance(figure) + 2;
        m_pieces.push_back({columns[i].amount,
                            QRectF(left, y + caption.lineHeightPx() + assetCardLineGap,
                                   std::min(columnWidth, natural), amount.lineHeightPx()),
                            figure, amount, Qt::AlignLeft | Qt::AlignAbsolute,
                            natural <= columnWidth ? Qt::ElideNone : Qt::ElideRight});
    }
    if (m_rtl)
        mirror();
}

// Sums the rows the constructor places: names, bar, share and values, with three row gaps and the
// padding at both ends. If the two drift apart, paint() clips the last row or empty space is left
// under it. Rounding up keeps a fractional line height from costing the last pixel.
qreal FixedAssetCard::height()
{
    return std::ceil(2 * paddingY + assetTopHeight() + assetCardRowGap + assetCardBarHeight + assetCardRowGap +
                     assetSmallStyle({}).lineHeightPx() + assetCardRowGap + assetValuesHeight());
}

// Gives null for a part the card does not have, as with the location of an asset without one. The
// pointer leads into the card's own list and is good only while the card lives.
const FixedAssetCardPiece *FixedAssetCard::find(FixedAssetCardPart part) const
{
    const auto found = std::find_if(m_pieces.begin(), m_pieces.end(),
                                    [part](const FixedAssetCardPiece &piece) { return piece.part == part; });
    return found == m_pieces.end() ? nullptr : &*found;
}

// Swaps each box's distances to the card's two edges and keeps its width. On a card from 0 to 360
// the tile at 14 to 54 moves to 306 to 346. Full-width rows stay where they are, their texts
// changing sides by alignment instead. A second call would undo the first.
void FixedAssetCard::mirror()
{
    const qreal axis = m_card.left() + m_card.right();
    for (FixedAssetCardPiece &piece : m_pieces)
        piece.box.moveLeft(axis - piece.box.right());
}

void FixedAssetCard::paint(QPainter &painter) const
{
    // The view's painter goes on to other rows, so the hint, clip, font and pen set below are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(m_card);
    const Qt::LayoutDirection interface = m_rtl ? Qt::RightToLeft : Qt::LeftToRight;
    for (const FixedAssetCardPiece &piece : m_pieces) {
        switch (piece.part) {
        case FixedAssetCardPart::tile:
            VIconTile::paint(painter, piece.box, VIconTileTone::accentSoft, m_brightness,
                             VIconSource{QIcon(), VIcons::inventory}, assetCardIconEdge);
            break;
        case FixedAssetCardPart::badge:
            VStatusBadge::paint(painter, piece.box, piece.text, m_badge, interface);
            break;
        case FixedAssetCardPart::bar: {
            // Filled from the leading edge.
            const qreal radius = piece.box.height() / 2;
            QPainterPath track;
            track.addRoundedRect(piece.box, radius, radius);
            painter.fillPath(track, AppColors::withOpacity(m_tone, 0.18));
            // Rounded down to whole units: 35% of 332 is 116.2 and fills 116. A share that comes
            // to less than one unit draws no fill, just the track.
            const qreal filled = std::floor(piece.box.width() * m_fraction);
            if (filled > 0) {
                QRectF done(piece.box.left(), piece.box.top(), filled, piece.box.height());
                if (m_rtl)
                    done.moveRight(piece.box.right());
                QPainterPath fill;
                fill.addRoundedRect(done, radius, radius);
                painter.fillPath(fill, m_tone);
            }
            break;
        }
        // The remaining parts are all texts. Those measured to fit use the kept layouts; the name
        // and the location are not measured and always take the path with the ellipsis.
        default:
            painter.setFont(piece.style.font());
            painter.setPen(piece.style.color.isValid() ? piece.style.color : AppTheme::of(m_brightness).mode.text);
            if (piece.elide == Qt::ElideNone) {
                assetDrawFitted(painter, piece, interface);
                break;
            }
            DataText::draw(painter, piece.box, piece.alignment | Qt::AlignVCenter, piece.text, interface,
                           piece.elide);
            break;
        }
    }
    painter.restore();
}
