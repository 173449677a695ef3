/*
 * Lays out and paints one row of the ranking by hand, in three parts across: the rank's circle,
 * the name with its bar and counts, and the revenue. The revenue is measured first and the middle
 * part takes the width that remains. Horizontal positions are mirrored here from the option's
 * direction, and the texts go through ReportRowText with alignments that are already absolute. The
 * rank is only the row's position, so the model's order decides it.
 */
#include "features/reports/ui/widgets/sales_performance_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/medal_colors.h"
#include "features/reports/ui/widgets/report_row_text.h"
#include "features/reports/ui/widgets/sales_performance_model.h"

#include <QPainter>
#include <QPainterPath>

std::optional<QColor> SalesPerformanceDelegate::rankColor(int rank)
{
    switch (rank) {
    case 1:
        return MedalColors::gold;
    case 2:
        return MedalColors::silver;
    case 3:
        return MedalColors::bronze;
    default:
        return std::nullopt;
    }
}

QSize SalesPerformanceDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void SalesPerformanceDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const auto *model = qobject_cast<const SalesPerformanceModel *>(index.model());
    // A proxy model fails this cast too, since index.model() is then the proxy, and the row stays
    // unpainted.
    if (!model)
        return;
    const SalesPerformanceItem &item = model->item(index.row());
    const int rank = index.row() + 1;
    const QWidget *view = option.widget;
    const AppTheme &theme = AppTheme::of(view);
    const Brightness brightness = AppTheme::brightnessOf(view);
    const bool rtl = option.direction == Qt::RightToLeft;
    // The language of the counts line follows the layout direction: left to right gives English,
    // right to left Arabic.
    const bool english = !rtl;
    // The view hands the same painter on to other rows, so the pen, brush, font and render hint
    // set below are undone by the restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme.mode.border, AppStroke::hairline));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const QRect box = option.rect.adjusted(8, 8, -8, -8);
    // The rank's slot, 32 wide, at the start.
    const QRect slot = rtl ? QRect(box.right() - 31, box.top(), 32, box.height()) : QRect(box.left(), box.top(), 32, box.height());
    const std::optional<QColor> medal = rankColor(rank);
    const QColor digits = medal ? *medal : theme.mode.text2;
    const QColor fill = medal ? AppColors::withOpacity(*medal, 0.15) : theme.colorScheme.surfaceContainerHighest;
    const QRectF circle(slot.center().x() - 14 + 0.5, slot.center().y() - 14 + 0.5, 28, 28);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawEllipse(circle);
    ReportRowText::draw(painter, circle.toRect(), QString::number(rank),
                        AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).withWeight(700).font(), digits,
                        Qt::AlignHCenter);

    const QFont revenueFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(700).font();
    const QString revenue = QString::number(item.totalRevenue, 'f', 2);
    // The 4 spare pixels leave slack for ReportRowText::draw(), which elides to the box's width,
    // to show the amount whole.
    const int revenueWidth = QFontMetrics(revenueFont).horizontalAdvance(revenue) + 4;
    // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. In a row 400 wide
    // from x 0, the box runs from 8 to 391, and a revenue 60 wide takes 332 to 391.
    const QRect end = rtl ? QRect(box.left(), box.top(), revenueWidth, box.height())
                          : QRect(box.right() - revenueWidth + 1, box.top(), revenueWidth, box.height());
    ReportRowText::draw(painter, end, revenue, revenueFont,
                        AppColors::pick(brightness, AppColors::accentDeep, AppColors::accentBright),
                        rtl ? Qt::AlignLeft : Qt::AlignRight);

    // Leaves a gap on both sides, so a long revenue shortens the name and the bar, never itself.
    // In the same row the slot ends at 39, and the middle starts at 51 and is 269 wide.
    const QRect middle = rtl ? QRect(end.right() + 12, box.top(), slot.left() - 12 - end.right() - 12, box.height())
                             : QRect(slot.right() + 12, box.top(), end.left() - 12 - slot.right() - 12, box.height());
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    // With rows 72 high the box is 56 high and a third is 18: the name starts at 0, the bar at
    // 24.5 and the counts at 36, measured from the box's top.
    const int third = middle.height() / 3;
    ReportRowText::draw(painter, QRect(middle.left(), middle.top(), middle.width(), third), item.name,
                        AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600).font(), theme.mode.text,
                        start);
    // The bar, 5 high with rounded ends, filled from the start side.
    const QRectF track(middle.left(), middle.top() + third + (third - 5) / 2.0, middle.width(), 5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.colorScheme.surfaceContainerHighest);
    painter->drawRoundedRect(track, 4, 4);
    const double fraction = model->barFraction(index.row());
    if (fraction > 0) {
        // QRectF::right() is left + width exactly, unlike QRect's, so the mirrored bar needs no
        // correction by one.
        const double width = track.width() * fraction;
        const QRectF filled = rtl ? QRectF(track.right() - width, track.top(), width, track.height())
                                  : QRectF(track.left(), track.top(), width, track.height());
        painter->setBrush(theme.colorScheme.primary);
        painter->drawRoundedRect(filled, 4, 4);
    }
    const QString counts = english ? u"%1 units • %2 orders"_qs.arg(item.totalQty).arg(item.transactionCount)
                                   : u"%1 وحدة • %2 طلب"_qs.arg(item.totalQty).arg(item.transactionCount);
    ReportRowText::draw(painter, QRect(middle.left(), middle.top() + 2 * third, middle.width(), third), counts,
                        AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font(), theme.mode.text2, start);
    painter->restore();
}
