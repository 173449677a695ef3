/*
 * Lays out and paints report lines with a QPainter alone, without a child widget per line. For
 * each cell the view calls sizeHint for the height and paint for the content, and both branch on
 * m_tablet, so the flag has to be set before the view measures its rows. paint fetches the item
 * from the model and hands it to paintCard or paintRow. Both work out their boxes left to right
 * and turn them with reportMirrored for a right-to-left layout.
 */
#include "features/stock_take/ui/widgets/stock_take_report_delegate.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/stock_take/data/stock_take_numbers.h"
#include "features/stock_take/providers/stock_take_report_lines.h"
#include "features/stock_take/ui/widgets/stock_take_badge.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_pill.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Space kept at the left and right of the content in both layouts. The mirroring in paintCard
// relies on it being the same on both sides.
constexpr int reportPadding = 12;

// Reflects a box about the vertical middle of the cell, keeping its size. In a cell from x 0 to
// 99, a box at 10 with width 20 ends at 29 and moves to 0 + 99 - 29 = 70. Mirroring twice gives
// the first box back, so each box must pass through here exactly once.
QRect reportMirrored(const QRect &box, const QRect &cell, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return box;
    return QRect(cell.left() + cell.right() - box.right(), box.top(), box.width(), box.height());
}

} // namespace

// Splits the padded width into sixths: a row 624 wide leaves 600, so the name gets 300 and each
// figure 100. The division drops the remainder, so up to 5 pixels stay free after the last column.
// The list keeps its logical order, name first, in both directions; only the positions are
// mirrored.
QList<QRect> StockTakeReportDelegate::tabletColumns(const QRect &row, Qt::LayoutDirection direction)
{
    const QRect inner = row.adjusted(reportPadding, 0, -reportPadding, 0);
    const int share = inner.width() / 6;
    QList<QRect> columns;
    columns << QRect(inner.left(), inner.top(), share * 3, inner.height());
    for (int i = 0; i < 3; ++i)
        columns << QRect(inner.left() + share * (3 + i), inner.top(), share, inner.height());
    for (QRect &column : columns)
        column = reportMirrored(column, row, direction);
    return columns;
}

QSize StockTakeReportDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The viewport's width makes a row as wide as the visible area, without a scroll bar; the
    // option's own rectangle serves only when no item view is behind the call.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, m_tablet ? tabletHeight : phoneHeight};
}

void StockTakeReportDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The item is not read through data roles, so the view needs this model directly: behind a
    // proxy the cast gives null and the cell stays blank.
    const auto *lines = qobject_cast<const StockTakeReportLines *>(index.model());
    const StockTakeItem *item = lines ? lines->itemAt(index.row()) : nullptr;
    if (!item)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Leading alignment is resolved against the painter's direction, so the plain drawText labels
    // start at the right in a right-to-left layout.
    painter->setLayoutDirection(option.direction);
    if (m_tablet)
        paintRow(*painter, option, *item);
    else
        paintCard(*painter, option, *item);
    painter->restore();
}

// The vertical offsets are tied to phoneHeight: 92 less 6 outside the card and 20 of padding
// leaves 66, which the chips fill exactly (28 + 16 + 22). Changing one of these numbers means
// changing the others.
void StockTakeReportDelegate::paintCard(QPainter &p, const QStyleOptionViewItem &option, const StockTakeItem &item) const
{
    const AppTheme &theme = AppTheme::of(AppTheme::brightnessOf(option.palette));
    const QRect card = option.rect.adjusted(0, 3, 0, -3);
    QColor border = theme.colorScheme.outlineVariant;
    if (item.variance != 0.0) {
        border = StockTakeColors::ofVariance(item.variance);
        border.setAlphaF(0.4f);
    }
    p.setPen(QPen(border, AppStroke::hairline));
    p.setBrush(theme.mode.card);
    // The half pixel inset keeps a stroke of up to one pixel inside the card, whose sides are the
    // cell's own edges.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::largeTile, AppRadius::largeTile);
    const QRect inner = card.adjusted(reportPadding, 10, -reportPadding, -10);
    const Qt::Alignment start = Qt::AlignLeading | Qt::AlignVCenter;

    const QFont nameFont = AppTextStyle::sans(14, 600).font();
    p.setFont(nameFont);
    p.setPen(theme.mode.text);
    const QRect name(inner.left(), inner.top(), inner.width(), 22);
    DataText::draw(p, name, start, item.productName, option.direction, Qt::ElideRight);

    const AppLocalizations &l10n = StockTakeBadge::messagesFor(option.direction);
    const bool english = l10n.isEnglish();
    const QString systemLabel = l10n.systemQty();
    const QString countedLabel = english ? QStringLiteral("Counted Qty") : QStringLiteral("الكمية المعدودة");
    const int chipTop = inner.top() + 28;
    const QFont small = AppTextStyle::sans(11, 400).font();
    const QFont value = AppTextStyle::sans(14, 600).font();
    // Draws a label with its value below, from a left edge given in left-to-right coordinates; the
    // mirroring happens in here, so callers must not mirror first.
    auto chip = [&](int left, const QString &label, const QString &text, const QColor &color) {
        const QRect labelBox = reportMirrored(QRect(left, chipTop, 110, 16), option.rect, option.direction);
        const QRect valueBox = reportMirrored(QRect(left, chipTop + 16, 110, 22), option.rect, option.direction);
        p.setFont(small);
        p.setPen(theme.mode.text2);
        p.drawText(labelBox, int(start) | Qt::TextSingleLine, label);
        p.setFont(value);
        p.setPen(color);
        DataText::draw(p, valueBox, start, text, option.direction);
    };
    // With equal padding both branches give the same x: mirroring the right inner edge lands on
    // the left one.
    const int ltrLeft = option.direction == Qt::RightToLeft ? option.rect.left() + option.rect.right() - inner.right()
                                                            : inner.left();
    chip(ltrLeft, systemLabel, StockTakeNumbers::quantity(item.systemQuantity), theme.mode.text2);
    // The step of 120 is the first chip's width of 110 plus a gap of 10.
    chip(ltrLeft + 120, countedLabel, StockTakeNumbers::quantity(item.countedQuantity), theme.colorScheme.primary);

    const QString variance = StockTakeNumbers::variance(item.variance);
    const QFont bold = AppTextStyle::sans(13, 700).font();
    // Measured in the bold font the text is later drawn with, plus 10 pixels on each side.
    const int pillWidth = QFontMetrics(bold).horizontalAdvance(variance) + 20;
    // QRect::right() is the last pixel inside, hence the + 1: with the inner edge at 347 and a
    // width of 50 the pill runs from 298 to 347. The offset of 6 centres its 26 pixels on the
    // chips' 38.
    const QRect pill =
        reportMirrored(QRect(inner.right() - pillWidth + 1, chipTop + 6, pillWidth, 26), option.rect, option.direction);
    VPill::paint(p, QRectF(pill), StockTakeColors::varianceBackground(item.variance));
    p.setFont(bold);
    p.setPen(StockTakeColors::ofVariance(item.variance));
    DataText::draw(p, pill, Qt::AlignCenter, variance, option.direction);
}

void StockTakeReportDelegate::paintRow(QPainter &p, const QStyleOptionViewItem &option, const StockTakeItem &item) const
{
    const AppTheme &theme = AppTheme::of(AppTheme::brightnessOf(option.palette));
    const QRect row = option.rect;
    // The tint goes down first, so the separator and the figures stay on top of it at full
    // strength.
    if (item.variance != 0.0) {
        QColor tint = StockTakeColors::ofVariance(item.variance);
        tint.setAlphaF(0.04f);
        p.fillRect(row, tint);
    }
    p.setPen(QPen(theme.mode.border, AppStroke::hairline));
    p.drawLine(row.bottomLeft(), row.bottomRight());
    const QList<QRect> columns = tabletColumns(row, option.direction);
    const QFont plain = AppTextStyle::sans(13, 400).font();
    p.setFont(plain);
    p.setPen(theme.mode.text);
    DataText::draw(p, columns[0], Qt::AlignLeading | Qt::AlignVCenter, item.productName, option.direction,
                   Qt::ElideRight);
    DataText::draw(p, columns[1], Qt::AlignCenter, StockTakeNumbers::quantity(item.systemQuantity), option.direction);
    // Only the font changes here; the pen is still the text colour set for the name.
    p.setFont(AppTextStyle::sans(13, 600).font());
    DataText::draw(p, columns[2], Qt::AlignCenter, StockTakeNumbers::quantity(item.countedQuantity), option.direction);
    p.setFont(AppTextStyle::sans(13, 700).font());
    p.setPen(StockTakeColors::ofVariance(item.variance));
    DataText::draw(p, columns[3], Qt::AlignCenter, StockTakeNumbers::variance(item.variance), option.direction);
}
