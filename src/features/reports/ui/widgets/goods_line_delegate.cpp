/*
 * Draws a report row straight onto the view's painter rather than building widgets for it. The
 * constructor prepares the fonts, sizeHint() fixes the row height, and paint() takes the row's
 * GoodsLine from the model and lays it out in two columns of three bands, mirrored for
 * right-to-left. Colours are picked at paint time from the theme and brightness of the view.
 */
#include "features/reports/ui/widgets/goods_line_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "features/reports/ui/widgets/goods_lines_model.h"
#include "features/reports/ui/widgets/report_row_text.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawGoodsText(QPainter *painter, const QRect &box, const QString &text, const QFont &font, const QColor &color,
                   Qt::Alignment alignment)
{
    ReportRowText::draw(painter, box, text, font, color, alignment);
}

} // namespace

// The styles get an empty colour because only their fonts are kept; paint() passes the colour
// along with the text.
GoodsLineDelegate::GoodsLineDelegate(QObject *parent)
    : QStyledItemDelegate(parent),
      m_title(AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600).font()),
      m_small(AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font()),
      m_quantity(AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(700).font()),
      m_amount(AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600).font()),
      m_badge(AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(600).font())
{
}

QSize GoodsLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), rowHeight};
}

void GoodsLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const GoodsLinesModel *>(index.model());
    // An index of another model, a proxy included, fails the cast and its row stays unpainted,
    // since line() belongs to GoodsLinesModel.
    if (!model)
        return;
    const GoodsLine &line = model->line(index.row());
    const QWidget *view = option.widget;
    const AppTheme &theme = AppTheme::of(view);
    const Brightness brightness = AppTheme::brightnessOf(view);
    const bool rtl = option.direction == Qt::RightToLeft;
    // The view goes on using this painter for other rows, so the hint and pen set here must be
    // undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(option.rect, theme.mode.sunken);
    // The divider under each row.
    painter->setPen(QPen(theme.mode.border, AppStroke::hairline));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const QRect box = option.rect.adjusted(12, 8, -12, -8);
    // A third of the box, at most 140: a row 360 wide has a box of 336 and a trailing column of
    // 112, which with the gap of 12 leaves 212 for the main texts. QRect::right() is left + width
    // - 1, hence the + 1 below.
    const int trailingWidth = std::min(140, box.width() / 3);
    const QRect trailing = rtl ? QRect(box.left(), box.top(), trailingWidth, box.height())
                               : QRect(box.right() - trailingWidth + 1, box.top(), trailingWidth, box.height());
    const QRect main = rtl ? box.adjusted(trailingWidth + 12, 0, 0, 0) : box.adjusted(0, 0, -trailingWidth - 12, 0);
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;

    // At a row height of 76 the box is 60 high and a band 20. Without a party the document moves
    // up to the second band and the third stays empty.
    const int third = main.height() / 3;
    int top = main.top();
    drawGoodsText(painter, QRect(main.left(), top, main.width(), third), line.title, m_title, theme.mode.text, start);
    top += third;
    if (line.party) {
        drawGoodsText(painter, QRect(main.left(), top, main.width(), third), *line.party, m_small, theme.mode.text2, start);
        top += third;
    }
    drawGoodsText(painter, QRect(main.left(), top, main.width(), third), line.document, m_small, theme.mode.text2, start);

    drawGoodsText(painter, QRect(trailing.left(), trailing.top(), trailing.width(), third), line.quantity,
                   m_quantity, theme.mode.text, end);
    drawGoodsText(painter, QRect(trailing.left(), trailing.top() + third, trailing.width(), third), line.amount, m_amount,
                   AppColors::pick(brightness, AppColors::accentDeep, AppColors::accentBright), end);
    // The badge: the status on its tint, at the end side.
    const QColor accent = line.open ? AppColors::warn : AppColors::accent;
    const StatusColors::Pair colors = StatusColors::resolve(accent, brightness);
    // The text with 8 on either side, but never wider than the trailing column.
    const int badgeWidth = std::min(trailing.width(), QFontMetrics(m_badge).horizontalAdvance(line.badge) + 16);
    const int badgeHeight = std::min(third, 20);
    const int badgeTop = trailing.top() + 2 * third + (third - badgeHeight) / 2;
    const QRect badge = rtl ? QRect(trailing.left(), badgeTop, badgeWidth, badgeHeight)
                            : QRect(trailing.right() - badgeWidth + 1, badgeTop, badgeWidth, badgeHeight);
    QPainterPath pill;
    pill.addRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter->fillPath(pill, colors.background);
    drawGoodsText(painter, badge, line.badge, m_badge, colors.foreground, Qt::AlignHCenter);
    painter->restore();
}
