/*
 * Measures and paints one difference as a card, with no state of its own between calls. The caller
 * takes the height from height(), gathers the colours and direction once with Look::of(), then
 * calls paint() for each card. Boxes in paint() are mostly worked out from the start edge and
 * mirrored by placed() for right-to-left. The quick-fix pill comes from quickFixRect(), which
 * callers can also use for hit tests, so the drawn pill and the tapped one agree as long as both
 * get the same card, words and direction.
 */
#include "features/reconcile/ui/widgets/divergence_card.h"

#include "core/theme/app_theme.h"
#include "features/reconcile/ui/widgets/divergence_looks.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

// height() adds these rows up and paint() steps down through them, so a new row or a changed gap
// has to go into both.
constexpr qreal topRowHeight = 22;
constexpr qreal titleHeight = 22;
constexpr qreal subtitleHeight = 18;
constexpr qreal causeRowHeight = 26;
constexpr qreal rowGap = 6;
constexpr qreal pillHeight = 26;

QFont cardFont(qreal size, int weight)
{
    return AppTextStyle::sans(size, weight).font();
}

// A box given from the start edge, placed for the interface's direction inside `card`.
QRectF placed(const QRectF &card, const QRectF &fromStart, bool rtl)
{
    if (!rtl)
        return fromStart;
    // The distance from the left edge becomes the distance from the right. In a card from 10 to
    // 310, a box at 24 to 84 moves to 236 to 296, still 14 from its start edge.
    QRectF mirrored = fromStart;
    mirrored.moveLeft(card.left() + card.right() - fromStart.right());
    return mirrored;
}

} // namespace

// The result is a copy taken at the time of the call, so a caller that keeps it across a change of
// theme or direction paints with the old values. A null widget counts as left to right.
DivergenceCard::Look DivergenceCard::Look::of(const QWidget *widget)
{
    const AppTheme &theme = AppTheme::of(widget);
    Look look;
    look.rtl = widget ? widget->layoutDirection() == Qt::RightToLeft : false;
    look.surface = theme.mode.card;
    look.border = theme.mode.border;
    look.text = theme.mode.text;
    look.text2 = theme.mode.text2;
    look.primary = theme.colorScheme.primary;
    look.onPrimary = theme.colorScheme.onPrimary;
    return look;
}

// Without a subtitle this is 28 + 22 + 6 + 22 + 6 + 26 = 110; the subtitle line makes it 128.
qreal DivergenceCard::height(bool withSubtitle)
{
    return padding * 2 + topRowHeight + rowGap + titleHeight + (withSubtitle ? subtitleHeight : 0) + rowGap +
           causeRowHeight;
}

QRectF DivergenceCard::quickFixRect(const QRectF &card, const ReconcileWords &words, bool rtl)
{
    const QFontMetricsF metrics(cardFont(12, 600));
    // Start padding 12, icon 16, gap 6, the label, end padding 14: a label 50 wide makes a pill 98
    // wide. paint() places the icon and the label by the same figures.
    const qreal width = 12 + 16 + 6 + metrics.horizontalAdvance(words.quickFix()) + 14;
    // The pill hangs from the card's bottom while paint() reaches the cause row from the top. They
    // meet only when the card is exactly height() tall: 110 - 14 - 26 = 70, the same as 14 + 22 +
    // 6 + 22 + 6.
    const QRectF fromStart(card.right() - padding - width, card.bottom() - padding - pillHeight, width, pillHeight);
    return placed(card, fromStart, rtl);
}

// Needs a card whose height matches whether the divergence has a subtitle. The painter's state is
// saved first and restored at the end, so nothing set here leaks into the next card.
void DivergenceCard::paint(QPainter &painter, const QRectF &card, const Divergence &divergence, bool withQuickFix,
                           bool hovered, const ReconcileWords &words, const Look &look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Qt::LayoutDirection direction = look.rtl ? Qt::RightToLeft : Qt::LeftToRight;
    painter.setLayoutDirection(direction);

    QPainterPath outline;
    outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(outline, look.surface);
    // The clip cuts the square strip to the card's rounded corners. It sits in its own save and
    // restore so that it ends before the border, which would otherwise lose its outer half.
    painter.save();
    painter.setClipPath(outline);
    const QRectF strip = placed(card, QRectF(card.left(), card.top(), stripWidth, card.height()), look.rtl);
    painter.fillRect(strip, DivergenceLooks::severityColor(divergence.severity));
    painter.restore();
    painter.setPen(QPen(hovered ? look.primary : look.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);

    // The content starts after the strip as well as the padding, 18 from the card's start edge.
    const qreal left = card.left() + padding + stripWidth;
    const qreal right = card.right() - padding;
    qreal y = card.top() + padding;

    // The kind's badge, the record's name, the chevron.
    const QColor accent = DivergenceLooks::categoryColor(divergence.category);
    const QString badge = DivergenceLooks::categoryLabel(divergence.category, words);
    const QFont badgeFont = cardFont(11, 700);
    const qreal badgeWidth = QFontMetricsF(badgeFont).horizontalAdvance(badge) + 16;
    const QRectF badgeBox = placed(card, QRectF(left, y, badgeWidth, topRowHeight), look.rtl);
    QColor tint = accent;
    tint.setAlphaF(0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(badgeBox, 6, 6);
    painter.setFont(badgeFont);
    painter.setPen(accent);
    painter.drawText(badgeBox, Qt::AlignCenter, badge);

    const qreal chevron = 18;
    const QRectF chevronBox = placed(card, QRectF(right - chevron, y + 2, chevron, chevron), look.rtl);
    VIcons::paint(painter, look.rtl ? VIcons::chevLeft : VIcons::chevRight, chevronBox, look.text2);

    // The name gets what is left between the badge and the chevron, with a gap of 8 at both ends,
    // and is cut with an ellipsis when it is longer.
    const qreal entityStart = left + badgeWidth + 8;
    const QRectF entityBox =
        placed(card, QRectF(entityStart, y, right - chevron - 8 - entityStart, topRowHeight), look.rtl);
    painter.setFont(cardFont(12, 400));
    painter.setPen(look.text2);
    DataText::draw(painter, entityBox, Qt::AlignLeading | Qt::AlignVCenter, entityCardLabel(divergence.entity),
                   direction, Qt::ElideRight);
    y += topRowHeight + rowGap;

    // The title and the subtitle, as the data reads them.
    painter.setFont(cardFont(14, 700));
    painter.setPen(look.text);
    DataText::draw(painter, QRectF(left, y, right - left, titleHeight), Qt::AlignLeading | Qt::AlignVCenter,
                   divergence.title(), direction, Qt::ElideRight);
    y += titleHeight;
    if (divergence.subtitle) {
        painter.setFont(cardFont(12, 400));
        painter.setPen(look.text2);
        DataText::draw(painter, QRectF(left, y, right - left, subtitleHeight), Qt::AlignLeading | Qt::AlignVCenter,
                       *divergence.subtitle, direction, Qt::ElideRight);
        y += subtitleHeight;
    }
    y += rowGap;

    // The cause, and the quick fix at the end of its row.
    qreal causeEnd = right;
    if (withQuickFix) {
        const QRectF pill = quickFixRect(card, words, look.rtl);
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.primary);
        painter.drawRoundedRect(pill, pillHeight / 2, pillHeight / 2);
        const QRectF iconBox = placed(pill, QRectF(pill.left() + 12, pill.top() + 5, 16, 16), look.rtl);
        VIcons::paint(painter, VIcons::service, iconBox, look.onPrimary);
        painter.setFont(cardFont(12, 600));
        painter.setPen(look.onPrimary);
        // The label starts at 34, after the 12, 16 and 6 of padding, icon and gap, and ends 10
        // before the pill's end. That leaves it 4 more than its measured width.
        const QRectF labelBox =
            placed(pill, QRectF(pill.left() + 34, pill.top(), pill.width() - 44, pill.height()), look.rtl);
        painter.drawText(labelBox, Qt::AlignCenter, words.quickFix());
        // The cause text stops 10 short of the pill; without a pill it runs to the card's end
        // padding.
        causeEnd = right - pill.width() - 10;
    }
    const QRectF infoBox = placed(card, QRectF(left, y + 5, 16, 16), look.rtl);
    VIcons::paint(painter, VIcons::alert, infoBox, look.text2);
    painter.setFont(cardFont(12, 400));
    painter.setPen(look.text2);
    // The 22 is the icon's 16 and a gap of 6.
    const QRectF causeBox = placed(card, QRectF(left + 22, y, causeEnd - left - 22, causeRowHeight), look.rtl);
    DataText::draw(painter, causeBox, Qt::AlignLeading | Qt::AlignVCenter,
                   DivergenceLooks::causeLabel(divergence.cause, words), direction, Qt::ElideRight);
    painter.restore();
}
