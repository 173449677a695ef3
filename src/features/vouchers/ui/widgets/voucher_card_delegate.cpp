/*
 * Draws voucher list cells straight onto the view's painter. The view gets its cell size from
 * sizeHint, which returns what setCell stored; paint then draws the card's background and border,
 * looks the row up in the model and hands a voucher it finds to paintCard. paintCard works down
 * the card by advancing one running offset, takes labels, colours and pill sizes from
 * VoucherLooks, and mirrors its boxes for a right-to-left layout. The spacing and mode given to
 * setCell decide the card's margins and arrangement, so they have to match how the view is laid
 * out.
 */
#include "features/vouchers/ui/widgets/voucher_card_delegate.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/vouchers/providers/voucher_list_model.h"
#include "features/vouchers/ui/widgets/voucher_looks.h"
#include "features/vouchers/utils/voucher_description_l10n.h"
#include "shared/widgets/data_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int pad = 12;
constexpr int tileSide = 44;
constexpr int gap = 10;
} // namespace

// The model is kept by reference, so it must outlive the delegate. paint passes the view's row
// number straight to it, so the view has to show this model's rows in the same order, with no
// sorting or filtering model in between.
VoucherCardDelegate::VoucherCardDelegate(const VoucherListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

// Only stores the values: no sizeHintChanged is emitted and no repaint is asked for, so the new
// size counts from the view's next layout.
void VoucherCardDelegate::setCell(QSize cell, int spacing, ListViewMode mode)
{
    m_cell = cell;
    m_spacing = spacing;
    m_mode = mode;
}

QSize VoucherCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return m_cell;
}

void VoucherCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const AppTheme &theme = AppTheme::of(widget);
    // Half the spacing comes off each side, so neighbouring cards stand a full spacing apart. The
    // default cell of 300 by 106 with a spacing of 10 gives a card of 290 by 96, which is
    // rowCardHeight.
    const qreal half = m_spacing / 2.0;
    const QRectF card = QRectF(option.rect).adjusted(half, half, -half, -half);
    // paintCard changes the font, pen and layout direction without putting them back; this save
    // and the restore at the end keep those changes from reaching the next item drawn with the
    // same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards puts the one-pixel border on whole pixels, so antialiasing does not
    // smear it over two.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(path, theme.mode.card);
    painter->setPen(QPen(theme.mode.border, 1));
    painter->drawPath(path);
    if (const Voucher *v = m_model.voucherAt(index.row())) {
        const bool grid = m_mode == ListViewMode::grid2 || m_mode == ListViewMode::grid3;
        paintCard(*painter, card, *v, widget, grid);
    }
    painter->restore();
}

void VoucherCardDelegate::paintCard(QPainter &painter, const QRectF &card, const Voucher &v, const QWidget *widget,
                                    bool grid) const
{
    const AppTheme &theme = AppTheme::of(widget);
    const Brightness brightness = theme.colorScheme.brightness;
    // A missing widget counts as left-to-right. The language is settled separately, since the
    // active localisation need not agree with the layout direction.
    const bool rtl = widget && widget->layoutDirection() == Qt::RightToLeft;
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    const bool english = VoucherLooks::english(widget);
    const QRectF inner = card.adjusted(pad, pad, -pad, -pad);
    // Boxes are placed from the start edge and mirrored in a right-to-left layout.
    auto mirror = [&](const QRectF &box) {
        if (!rtl)
            return box;
        // Reflects the box about the middle of inner. With inner from 17 to 283, a tile from 17 to
        // 61 moves to 17 + 283 - 61 = 239 and ends at 283.
        return QRectF(inner.left() + inner.right() - box.right(), box.top(), box.width(), box.height());
    };

    const QColor accent = VoucherLooks::typeAccent(v.type);
    // A grid card has its text below the tile, so the tile sits at the top; in a row it is
    // centred, with 14 pixels above and below it in an inner height of 72.
    const QRectF tile =
        mirror(QRectF(inner.left(), grid ? inner.top() : inner.center().y() - tileSide / 2.0, tileSide, tileSide));
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 10, 10);
    painter.fillPath(tilePath, AppColors::withOpacity(accent, 0.15));
    VIcons::paint(painter, VoucherLooks::typeIcon(v.type), tile.adjusted(11, 11, -11, -11), accent);

    const QFont amountFont = AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700).font();
    const QString amount = Formatters::amount(v.totalAmount);
    const qreal amountWidth = QFontMetricsF(amountFont).horizontalAdvance(amount) + 2;

    qreal left = inner.left() + tileSide + gap;
    // In a row the amount takes its own column at the end, so the text stops short of it. With
    // inner from 17 to 283 and an amount 80 wide, the text runs from 71 to 193. In a grid it has
    // the full width, as the amount goes to the foot.
    qreal right = inner.right() - (grid ? 0 : amountWidth + gap);
    qreal top = grid ? inner.top() + tileSide + 8 : inner.top();
    if (grid) {
        left = inner.left();
    }
    const qreal width = std::max<qreal>(0, right - left);

    // Line 1: the number, then the type badge.
    const QFont numberFont = AppTextStyle::mono(14, 700).font();
    const QFontMetricsF numberMetrics(numberFont);
    const VoucherPillMetrics small = VoucherLooks::smallMetrics();
    const VoucherPillLook typeLook = VoucherLooks::type(v.type, english, brightness);
    const QSize typeSize = VoucherLooks::pillSize(typeLook, small);
    const qreal lineHeight = std::max<qreal>(numberMetrics.height(), typeSize.height());
    // The badge keeps its size and the number gives way, down to zero but not below. In a width of
    // 122 with a badge 60 wide, the number is elided to 54.
    const qreal numberRoom = std::max<qreal>(0, width - typeSize.width() - 8);
    const QString number = numberMetrics.elidedText(v.voucherNumber, Qt::ElideRight, numberRoom);
    // The badge follows the end of the number as drawn, so a short number pulls it closer. The cap
    // stops the spare pixel from pushing the badge further out.
    const qreal numberWidth = std::min(numberMetrics.horizontalAdvance(number) + 1, numberRoom);
    painter.setFont(numberFont);
    painter.setPen(theme.mode.text);
    painter.drawText(mirror(QRectF(left, top, numberWidth, lineHeight)), int(Qt::AlignVCenter | Qt::AlignLeft), number);
    VoucherLooks::paintPill(painter,
                            mirror(QRectF(left + numberWidth + 8, top + (lineHeight - typeSize.height()) / 2,
                                          typeSize.width(), typeSize.height())),
                            typeLook, small, direction);
    top += lineHeight + 6;

    // Line 2: the date, the status and, for a reversal, its mark; wrapping when short of room.
    const QFont dateFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
    const QFontMetricsF dateMetrics(dateFont);
    const QString date = Formatters::date(v.voucherDate);
    const VoucherPillLook statusLook = VoucherLooks::status(v.status, VoucherLooks::isReversed(v), english, brightness);
    // Sizes are collected first so that the loop below can decide on wrapping before it draws. The
    // callbacks capture locals by reference, so all they use must live until that loop ends;
    // reversalLook and reversalSmall are therefore declared outside the if.
    struct Piece
    {
        qreal width, height;
        std::function<void(const QRectF &)> draw;
    };
    std::vector<Piece> pieces;
    pieces.push_back({dateMetrics.horizontalAdvance(date) + 1, dateMetrics.height(), [&](const QRectF &box) {
                          painter.setFont(dateFont);
                          painter.setPen(theme.mode.text2);
                          painter.drawText(box, int(Qt::AlignVCenter | Qt::AlignLeft), date);
                      }});
    const QSize statusSize = VoucherLooks::pillSize(statusLook, small);
    pieces.push_back({qreal(statusSize.width()), qreal(statusSize.height()),
                      [&](const QRectF &box) { VoucherLooks::paintPill(painter, box, statusLook, small, direction); }});
    const VoucherPillLook reversalLook = VoucherLooks::reversalEntry(english, brightness);
    const VoucherPillMetrics reversalSmall = VoucherLooks::reversalMetrics(false);
    static constexpr VIconData swap = VIcons::exchange;
    if (VoucherLooks::isReversalEntry(v)) {
        const QSize size = VoucherLooks::pillSize(reversalLook, reversalSmall);
        pieces.push_back({qreal(size.width()), qreal(size.height()), [&](const QRectF &box) {
                              VoucherLooks::paintPill(painter, box, reversalLook, reversalSmall, direction, &swap);
                          }});
    }
    qreal x = left;
    qreal rowHeight = 0;
    for (const Piece &piece : pieces) {
        // The first piece on a line stays there even if it is too wide, which avoids an empty
        // line. In a width of 122, a date of 70 leaves the next piece starting at 78, so a status
        // 60 wide would end at 138 and wraps.
        if (x > left && x + piece.width > left + width) {
            x = left;
            top += rowHeight + 4;
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, piece.height);
        piece.draw(mirror(QRectF(x, top, std::min(piece.width, width), piece.height)));
        x += piece.width + 8;
    }
    top += rowHeight + 4;

    // Line 3: the description, when there is one and the badges above left room for it (on a
    // narrow card they can take a second line).
    if (v.description && !v.description->isEmpty() && top + dateMetrics.height() <= inner.bottom() + pad / 2.0) {
        const AppLocalizations &messages =
            AppLocalizations::lookup(english ? QStringLiteral("en") : QStringLiteral("ar"));
        const QString text = localizeVoucherDescription(messages, v.description);
        painter.setFont(dateFont);
        painter.setPen(theme.mode.text2);
        DataText::draw(painter, mirror(QRectF(left, top, width, dateMetrics.height())),
                       Qt::AlignVCenter | Qt::AlignLeading, text, direction, Qt::ElideRight);
    }

    // The amount at the end (the foot of a grid card), left to right in both directions.
    painter.setFont(amountFont);
    painter.setPen(theme.mode.text);
    // With a left-to-right painter, Qt::AlignRight means the physical right edge.
    painter.setLayoutDirection(Qt::LeftToRight);
    if (grid) {
        const qreal height = QFontMetricsF(amountFont).height();
        // This box spans the whole inner width, so mirroring leaves it where it is and the side
        // has to come from the alignment. The row's box below is only as wide as the amount and is
        // moved by mirror itself.
        painter.drawText(mirror(QRectF(inner.left(), inner.bottom() - height, inner.width(), height)),
                         int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight)), amount);
    } else {
        painter.drawText(mirror(QRectF(inner.right() - amountWidth, inner.top(), amountWidth, inner.height())),
                         int(Qt::AlignVCenter | Qt::AlignRight), amount);
    }
}
