/*
 * Works out where each part of a document's card goes, keeps the result as a list of placed
 * pieces, and paints from that list. The static height functions and the layout methods share the
 * same measuring helpers, so a list can reserve a card's height before the card exists; a change
 * to a gap or font belongs in those helpers. Construction does all the placing, in order: room for
 * money chips is set aside, the lines are laid out in the rest, the chips are added, and a
 * right-to-left card is mirrored last. Painting then only reads the pieces.
 */
#include "shared/widgets/v_document_card.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// These gaps enter both the height helpers and the layout methods. A gap changed in only one of
// the two would leave the reserved height and the drawn lines out of step.
constexpr qreal docTileRadius = 10;
constexpr qreal docColumnGap = 12;
constexpr qreal docBadgeGap = 6;
constexpr qreal docLineGap = 3;
constexpr qreal docPersonIcon = 13;

// Each font comes from one function because it is used twice, to measure a line and to draw it.
// Measuring with one font and painting with another would cut or misplace the text.
QFont docNumberFont()
{
    return AppTextStyle::mono(13, 700).font();
}
QFont docSmallFont()
{
    return AppTextStyle::sans(12, 400).font();
}
QFont docDateFont()
{
    return AppTextStyle::sans(11, 400).font();
}
QFont docAmountFont()
{
    return AppTextStyle::sans(15, 800).font();
}

qreal docLineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

QFont docMoneyLabelFont()
{
    return AppTextStyle::sans(10, 600).font();
}
QFont docMoneyAmountFont()
{
    return AppTextStyle::sans(13, 800).font();
}
// The gap serves twice: between chips in a row, and between the chips and the lines above them.
constexpr qreal docMoneyGap = 8;
constexpr qreal docMoneyPad = 5;
constexpr qreal docMoneyRadius = 8;

// A chip's label line over its amount line, and the gap that parts the row from the lines above.
qreal docMoneyRowHeight()
{
    return std::ceil(2 * docMoneyPad + docLineHeight(docMoneyLabelFont()) + 1 + docLineHeight(docMoneyAmountFont()));
}
constexpr qreal docMoneyLineGap = 3;
constexpr qreal docMoneyLinePad = 3;
// A narrow card's chip: one line, the label at the start and the amount at the end.
qreal docMoneyLineHeight()
{
    // Label and amount share the line, so the taller of the two decides. Painting also compares a
    // chip's height with this value to tell a one-line chip from a tall one.
    return std::ceil(2 * docMoneyLinePad +
                     std::max(docLineHeight(docMoneyLabelFont()), docLineHeight(docMoneyAmountFont())));
}
// Side by side in a row, or one under another on a narrow card.
qreal docMoneyRoom(int chips, bool stacked)
{
    // Without chips even the parting gap is dropped, so such a card is no taller than its lines
    // need.
    if (chips <= 0)
        return 0;
    if (!stacked)
        return docMoneyGap + docMoneyRowHeight();
    return docMoneyGap + chips * docMoneyLineHeight() + (chips - 1) * docMoneyLineGap;
}

// Cuts the text to the room given, with an ellipsis at its end, and measures the box from the cut
// text. The box sits at the origin with its final size; the caller has to move it into place.
VDocumentCardPiece docTextPiece(VDocumentCardPart part, const QString &text, const QFont &font, const QColor &color,
                                Qt::LayoutDirection direction, qreal maxWidth)
{
    const QFontMetricsF fm(font);
    // Callers subtract icons and gaps from the width, which can go below zero on a very narrow
    // card; the room then counts as 0.
    const qreal room = std::max<qreal>(0, maxWidth);
    VDocumentCardPiece piece{part, {}, fm.elidedText(text, Qt::ElideRight, room), font, color, {}, direction};
    // The width is rounded up with 1 to spare so the text is not clipped by a fraction, yet it
    // never exceeds the room. Text 40.2 wide gets a box of 42, or 41 when the room is 41.
    piece.box = QRectF(0, 0, std::min(std::ceil(fm.horizontalAdvance(piece.text)) + 1, room), docLineHeight(font));
    return piece;
}

// The three lines of the middle column, a name line included.
qreal docMiddleHeight(bool withName, qreal badgeHeight)
{
    // The number and the badge share the first line, which is as high as the taller of them.
    const qreal first = std::max(docLineHeight(docNumberFont()), badgeHeight);
    const qreal name = withName ? docLineGap + std::max(docLineHeight(docSmallFont()), docPersonIcon) : 0;
    return first + name + docLineGap + docLineHeight(docDateFont());
}

constexpr qreal docStackGap = 8;
// The room a stacked card keeps for its badge beside the tile; with less the badge takes a row.
constexpr qreal docStackBadgeRoom = 96;

// With the tile 44, the gap 6 and the badge room 96 the limit is 146: an inner width of 145 puts
// the badge under the tile, 146 keeps it beside. Both the height and the layout ask here, so they
// always agree.
bool docBadgeUnderTile(qreal innerWidth)
{
    return innerWidth < VDocumentCard::tileSide + docBadgeGap + docStackBadgeRoom;
}

// A stacked card's lines: the tile row (the badge beside the tile, or under it), the number, the
// name, the date and, when there is one, the total.
qreal docStackedHeight(qreal badgeHeight, qreal innerWidth, bool withTotal)
{
    // The name line is counted even when a document has no name, so that stacked cards with and
    // without one reserve the same height. Only the total is optional.
    const qreal first = docBadgeUnderTile(innerWidth) ? VDocumentCard::tileSide + docStackGap + badgeHeight
                                                      : std::max(VDocumentCard::tileSide, badgeHeight);
    return first + docStackGap + docLineHeight(docNumberFont()) + docLineGap +
           std::max(docLineHeight(docSmallFont()), docPersonIcon) + docLineGap + docLineHeight(docDateFont()) +
           (withTotal ? docStackGap + docLineHeight(docAmountFont()) : 0);
}

} // namespace

// Gathers everything the drawing needs from the widget's theme and direction, so the layout and
// painting don't need the widget afterwards.
VDocumentCard::Look VDocumentCard::Look::of(const QWidget *widget)
{
    const AppTheme &theme = AppTheme::of(widget);
    Look look;
    look.rtl = ResponsiveContext::isRtl(widget);
    look.brightness = theme.brightness();
    look.messages = AppLocalizations::of();
    // When no localization is current, one is looked up by direction: Arabic for right to left,
    // English otherwise.
    if (!look.messages)
        look.messages = &AppLocalizations::lookup(look.rtl ? QStringLiteral("ar") : QStringLiteral("en"));
    look.text = theme.mode.text;
    look.text2 = theme.mode.text2;
    look.faint = AppColors::withOpacity(theme.mode.text2, 0.75);
    return look;
}

qreal VDocumentCard::height(const Look &look, const Badge &badge, const QString &status, int moneyChips)
{
    const qreal pill = badge.measure(status, look).height();
    return std::ceil(std::max(tileSide, docMiddleHeight(true, pill))) + docMoneyRoom(moneyChips, false) + 2 * padding;
}

// Takes the full card width and subtracts the padding itself, since whether the badge fits beside
// the tile depends on the inner width. The chips are counted one under another, as the constructor
// places them below stackBelow.
qreal VDocumentCard::stackedHeight(const Look &look, const Badge &badge, const QString &status, qreal width,
                                   int moneyChips, bool withTotal)
{
    return std::ceil(docStackedHeight(badge.measure(status, look).height(), width - 2 * padding, withTotal)) +
           docMoneyRoom(moneyChips, true) + 2 * padding;
}

VDocumentCard::VDocumentCard(const QRectF &card, const Content &content, const Badge &badge, const Look &look)
    : m_card(card), m_inner(card.adjusted(padding, padding, -padding, -padding)), m_look(look), m_badge(badge),
      m_icon(content.icon)
{
    // The money row takes the bottom of the card; the lines are laid out in what is left.
    const QRectF whole = m_inner;
    // The limit itself is not stacked: a card 260 wide keeps its columns, one of 259 stacks if its
    // content asks for it. A caller choosing between height and stackedHeight has to use the same
    // test.
    const bool stacked = content.stackWhenNarrow && card.width() < stackBelow;
    const qreal money = docMoneyRoom(int(content.money.size()), stacked);
    // The layout methods centre their lines in m_inner, so it is shortened for the time of their
    // call. On a card too short for its chips it shrinks to nothing rather than turning negative.
    m_inner.setBottom(std::max(m_inner.top(), m_inner.bottom() - money));
    if (stacked)
        layoutStacked(content);
    else
        layout(content);
    // The reserved room includes the gap above the chips, so the row starts that much lower and is
    // that much shorter; its bottom meets the inner bottom edge.
    if (!content.money.empty())
        layoutMoney(content.money,
                    QRectF(whole.left(), whole.bottom() - money + docMoneyGap, whole.width(), money - docMoneyGap),
                    stacked);
    // The full inner area is put back once the lines and chips are placed.
    m_inner = whole;
    // Mirroring comes last because it flips what is in the list at that moment; a piece added
    // later would stay on the left-to-right side.
    if (m_look.rtl)
        mirror();
}

// Adds two pieces per chip, the tinted chip with its label and then the amount. That order
// matters: pieces are painted in list order, and the chip's fill would cover an amount drawn
// before it.
void VDocumentCard::layoutMoney(const std::vector<Money> &money, const QRectF &row, bool stacked)
{
    if (stacked) {
        // One line per chip: the label at the start, the amount at the end.
        qreal top = row.top();
        const qreal lineHeight = docMoneyLineHeight();
        for (const Money &chip : money) {
            const QRectF box(row.left(), top, row.width(), lineHeight);
            const QRectF text = box.adjusted(docMoneyPad, docMoneyLinePad, -docMoneyPad, -docMoneyLinePad);
            // The amount is measured first, with at most 60 % of the line, and the label gets what
            // is left less a gap of 6. In a text width of 200 an amount cut to 120 leaves the
            // label 74.
            VDocumentCardPiece amount = docTextPiece(VDocumentCardPart::moneyAmount, chip.amount, docMoneyAmountFont(),
                                                     chip.color, Qt::LeftToRight, text.width() * 0.6);
            // Moved against the end edge, then stretched to the line's height so that its vertical
            // centring matches the label's.
            amount.box.moveTopLeft(QPointF(text.right() - amount.box.width(), text.top()));
            amount.box.setHeight(text.height());
            const QFontMetricsF labelMetrics(docMoneyLabelFont());
            m_pieces.push_back({VDocumentCardPart::moneyChip, box,
                                labelMetrics.elidedText(chip.label, Qt::ElideRight,
                                                        std::max<qreal>(0, text.width() - amount.box.width() - 6)),
                                docMoneyLabelFont(), chip.color, AppColors::withOpacity(chip.color, 0.10),
                                m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight});
            m_pieces.push_back(amount);
            top += lineHeight + docMoneyLineGap;
        }
        return;
    }
    const qreal count = qreal(money.size());
    // The gaps are taken off before the row is shared out: three chips in a row 316 wide get (316
    // - 2 * 8) / 3 = 100 each. The division relies on the caller passing at least one chip.
    const qreal width = std::max<qreal>(0, (row.width() - docMoneyGap * (count - 1)) / count);
    qreal left = row.left();
    for (const Money &chip : money) {
        const QRectF box(left, row.top(), width, row.height());
        const QRectF text = box.adjusted(docMoneyPad, docMoneyPad, -docMoneyPad, -docMoneyPad);
        const Qt::LayoutDirection direction = m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
        const QFontMetricsF labelMetrics(docMoneyLabelFont());
        m_pieces.push_back({VDocumentCardPart::moneyChip, box,
                            labelMetrics.elidedText(chip.label, Qt::ElideRight, std::max<qreal>(0, text.width())),
                            docMoneyLabelFont(), chip.color, AppColors::withOpacity(chip.color, 0.10), direction});
        const QFontMetricsF amountMetrics(docMoneyAmountFont());
        const qreal labelHeight = docLineHeight(docMoneyLabelFont());
        // This box spans the chip's whole text width instead of hugging the amount, so the
        // alignment at paint time puts it at the start edge under its label.
        m_pieces.push_back(
            {VDocumentCardPart::moneyAmount,
             QRectF(text.left(), text.top() + labelHeight + 1, text.width(), docLineHeight(docMoneyAmountFont())),
             amountMetrics.elidedText(chip.amount, Qt::ElideRight, std::max<qreal>(0, text.width())),
             docMoneyAmountFont(),
             chip.color,
             {},
             Qt::LeftToRight});
        left += width + docMoneyGap;
    }
}

// Returns the first match, so of several chips only the first is found. The pointer leads into the
// card's own list and must not outlive the card; a part that was not laid out gives null.
const VDocumentCardPiece *VDocumentCard::find(VDocumentCardPart part) const
{
    for (const VDocumentCardPiece &piece : m_pieces)
        if (piece.part == part)
            return &piece;
    return nullptr;
}

void VDocumentCard::layout(const Content &content)
{
    const Qt::LayoutDirection direction = m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const QColor &accent = content.accent;
    // An empty name counts as none, so neither the person icon nor a blank line is placed.
    const bool withName = content.name && !content.name->isEmpty();
    const QSizeF badge = m_badge.measure(content.status, m_look);
    const qreal middle = docMiddleHeight(withName, badge.height());
    m_contentHeight = std::max(tileSide, middle);
    // Every card is as tall as one with a name; the parts sit in the middle of what they are given.
    const qreal top0 = m_inner.top() + std::max<qreal>(0, (m_inner.height() - m_contentHeight) / 2);

    m_pieces.push_back({VDocumentCardPart::tile,
                        QRectF(m_inner.left(), top0 + (m_contentHeight - tileSide) / 2, tileSide, tileSide),
                        {},
                        {},
                        accent,
                        AppColors::withOpacity(accent, content.tileOpacity),
                        Qt::LeftToRight});

    // Placed before the middle column although it is added last, because its left edge decides how
    // wide that column may be. A third of the inner width is its limit, so a long total is cut
    // before it crowds out the number.
    VDocumentCardPiece amount = docTextPiece(VDocumentCardPart::amount, content.amount, docAmountFont(), m_look.text,
                                             Qt::LeftToRight, m_inner.width() / 3);
    amount.box.moveTopLeft(
        QPointF(m_inner.right() - amount.box.width(), top0 + (m_contentHeight - amount.box.height()) / 2));

    const qreal left = m_inner.left() + tileSide + docColumnGap;
    // What remains between the tile and the total, with a column gap on both sides; 0 when they
    // leave nothing.
    const qreal width = std::max<qreal>(0, amount.box.left() - docColumnGap - left);
    qreal top = top0 + (m_contentHeight - middle) / 2;

    const qreal firstHeight = std::max(docLineHeight(docNumberFont()), badge.height());
    // The number is shown whole where it fits; the badge takes what it leaves, at least half.
    const qreal numberWidth = std::ceil(QFontMetricsF(docNumberFont()).horizontalAdvance(content.number)) + 1;
    // In a column 200 wide, a number of 90 leaves a badge of 120 only 104, and the number stays
    // whole. A number of 150 would leave 44, so the badge gets half, 100, and the number is cut to
    // 94.
    const qreal badgeWidth = std::min(badge.width(), std::max(width / 2, width - numberWidth - docBadgeGap));
    VDocumentCardPiece number = docTextPiece(VDocumentCardPart::number, content.number, docNumberFont(), m_look.text,
                                             Qt::LeftToRight, width - badgeWidth - docBadgeGap);
    number.box.moveTopLeft(QPointF(left, top + (firstHeight - number.box.height()) / 2));
    // The badge follows the number's actual box, so a short number has its badge close by. It
    // carries no font, since the badge's own paint function draws it.
    VDocumentCardPiece status{
        VDocumentCardPart::status,
        QRectF(number.box.right() + docBadgeGap, top + (firstHeight - badge.height()) / 2, badgeWidth, badge.height()),
        content.status,
        {},
        accent,
        {},
        direction};
    m_pieces.push_back(number);
    m_pieces.push_back(status);
    top += firstHeight;

    if (withName) {
        top += docLineGap;
        const qreal rowHeight = std::max(docLineHeight(docSmallFont()), docPersonIcon);
        m_pieces.push_back({VDocumentCardPart::personIcon,
                            QRectF(left, top + (rowHeight - docPersonIcon) / 2, docPersonIcon, docPersonIcon),
                            {},
                            {},
                            m_look.text2,
                            {},
                            Qt::LeftToRight});
        VDocumentCardPiece name = docTextPiece(VDocumentCardPart::contact, *content.name, docSmallFont(), m_look.text2,
                                               direction, width - docPersonIcon - 4);
        name.box.moveTopLeft(QPointF(left + docPersonIcon + 4, top + (rowHeight - name.box.height()) / 2));
        m_pieces.push_back(name);
        top += rowHeight;
    }

    top += docLineGap;
    VDocumentCardPiece date =
        docTextPiece(VDocumentCardPart::date, content.date, docDateFont(), m_look.faint, Qt::LeftToRight, width);
    date.box.moveTopLeft(QPointF(left, top));
    m_pieces.push_back(date);
    // An empty total was still measured above but adds no piece.
    if (!content.amount.isEmpty())
        m_pieces.push_back(amount);
}

// The narrow counterpart of layout: the parts share one left edge and take a line each. Its steps
// down must add up to docStackedHeight, which is used both to centre the block and to reserve the
// card's height.
void VDocumentCard::layoutStacked(const Content &content)
{
    const Qt::LayoutDirection direction = m_look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const QColor &accent = content.accent;
    const QSizeF badge = m_badge.measure(content.status, m_look);
    const qreal left = m_inner.left();
    const qreal width = m_inner.width();
    const bool badgeUnder = docBadgeUnderTile(width);
    m_contentHeight = docStackedHeight(badge.height(), width, !content.amount.isEmpty());
    qreal top = m_inner.top() + std::max<qreal>(0, (m_inner.height() - m_contentHeight) / 2);

    const qreal firstHeight = badgeUnder ? tileSide : std::max(tileSide, badge.height());
    m_pieces.push_back({VDocumentCardPart::tile,
                        QRectF(left, top + (firstHeight - tileSide) / 2, tileSide, tileSide),
                        {},
                        {},
                        accent,
                        AppColors::withOpacity(accent, content.tileOpacity),
                        Qt::LeftToRight});
    QRectF badgeBox;
    if (badgeUnder) {
        // Under the tile the badge may use the full width and starts at the left edge; beside the
        // tile it is held to the end edge and narrowed to what the tile leaves.
        badgeBox = QRectF(left, top + tileSide + docStackGap, std::min(badge.width(), width), badge.height());
        top = badgeBox.bottom() + docStackGap;
    } else {
        const qreal badgeWidth = std::min(badge.width(), std::max<qreal>(0, width - tileSide - docBadgeGap));
        badgeBox =
            QRectF(m_inner.right() - badgeWidth, top + (firstHeight - badge.height()) / 2, badgeWidth, badge.height());
        top += firstHeight + docStackGap;
    }
    m_pieces.push_back({VDocumentCardPart::status, badgeBox, content.status, {}, accent, {}, direction});

    VDocumentCardPiece number =
        docTextPiece(VDocumentCardPart::number, content.number, docNumberFont(), m_look.text, Qt::LeftToRight, width);
    number.box.moveTopLeft(QPointF(left, top));
    m_pieces.push_back(number);
    top += number.box.height() + docLineGap;

    const qreal rowHeight = std::max(docLineHeight(docSmallFont()), docPersonIcon);
    if (content.name && !content.name->isEmpty()) {
        m_pieces.push_back({VDocumentCardPart::personIcon,
                            QRectF(left, top + (rowHeight - docPersonIcon) / 2, docPersonIcon, docPersonIcon),
                            {},
                            {},
                            m_look.text2,
                            {},
                            Qt::LeftToRight});
        VDocumentCardPiece name = docTextPiece(VDocumentCardPart::contact, *content.name, docSmallFont(), m_look.text2,
                                               direction, width - docPersonIcon - 4);
        name.box.moveTopLeft(QPointF(left + docPersonIcon + 4, top + (rowHeight - name.box.height()) / 2));
        m_pieces.push_back(name);
    }
    // Outside the condition on purpose: a card without a name leaves the line blank, so its date
    // stays level with those of its neighbours.
    top += rowHeight + docLineGap;

    VDocumentCardPiece date =
        docTextPiece(VDocumentCardPart::date, content.date, docDateFont(), m_look.faint, Qt::LeftToRight, width);
    date.box.moveTopLeft(QPointF(left, top));
    m_pieces.push_back(date);
    top += date.box.height() + docStackGap;

    VDocumentCardPiece amount =
        docTextPiece(VDocumentCardPart::amount, content.amount, docAmountFont(), m_look.text, Qt::LeftToRight, width);
    amount.box.moveTopLeft(QPointF(left, top));
    if (!content.amount.isEmpty())
        m_pieces.push_back(amount);
}

// Reflects each box about the card's vertical middle and keeps its width. On a card from 0 to 300
// a tile from 12 to 56 moves to 244 to 288. Only boxes move; text alignment is turned separately
// when painting.
void VDocumentCard::mirror()
{
    for (VDocumentCardPiece &piece : m_pieces)
        piece.box.moveLeft(m_card.left() + m_card.right() - piece.box.right());
}

void VDocumentCard::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Lines that don't fit a card that is too short run out at the bottom, and the clip keeps them
    // off the next card.
    painter.setClipRect(m_card);
    // Absolute alignment stops Qt from swapping left and right by itself for right-to-left text.
    // Numbers and dates run left to right even on a mirrored card, yet must still hold to its
    // right edge.
    const Qt::Alignment start = Qt::AlignAbsolute | (m_look.rtl ? Qt::AlignRight : Qt::AlignLeft);
    for (const VDocumentCardPiece &piece : m_pieces) {
        switch (piece.part) {
        case VDocumentCardPart::tile: {
            QPainterPath path;
            path.addRoundedRect(piece.box, docTileRadius, docTileRadius);
            painter.fillPath(path, piece.fill);
            // The icon takes half the tile, 22 of 44, rounded to a whole size and centred.
            const qreal side = std::round(piece.box.width() * 0.5);
            VIcons::paint(painter, m_icon, QRectF(piece.box.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                          piece.color);
            break;
        }
        case VDocumentCardPart::status:
            painter.setLayoutDirection(piece.direction);
            m_badge.paint(painter, piece.box, piece.text, m_look);
            break;
        case VDocumentCardPart::personIcon:
            VIcons::paint(painter, VIcons::user, piece.box, piece.color, 1.4);
            break;
        case VDocumentCardPart::moneyChip: {
            QPainterPath path;
            path.addRoundedRect(piece.box, docMoneyRadius, docMoneyRadius);
            painter.fillPath(path, piece.fill);
            const QRectF label = piece.box.adjusted(docMoneyPad, docMoneyPad, -docMoneyPad, -docMoneyPad);
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            painter.setLayoutDirection(piece.direction);
            // A one-line chip centres its label; a tall one puts it over the amount.
            const bool line = piece.box.height() <= docMoneyLineHeight();
            painter.drawText(line ? label : QRectF(label.left(), label.top(), label.width(), docLineHeight(piece.font)),
                             int(Qt::AlignVCenter | Qt::TextSingleLine | start), piece.text);
            break;
        }
        // The remaining parts are plain text: number, contact, date, total and chip amount. Their
        // boxes fit closely, so each is widened by 1 on both sides to keep glyph edges from being
        // cut.
        default:
            painter.setFont(piece.font);
            painter.setPen(piece.color);
            painter.setLayoutDirection(piece.direction);
            painter.drawText(piece.box.adjusted(-1, 0, 1, 0), int(Qt::AlignVCenter | Qt::TextSingleLine | start),
                             piece.text);
            break;
        }
    }
    painter.restore();
}
