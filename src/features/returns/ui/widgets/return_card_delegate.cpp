/*
 * Sizes and paints the rows of the return list. The width comes from setWidth() and the height
 * from the card's look, and cardRect() cuts the gap back out of the cell. paint() draws the frame
 * itself and then lets the ReturnCard from cardFor() draw the content inside the same rectangle.
 */
#include "features/returns/ui/widgets/return_card_delegate.h"

#include "core/theme/app_theme.h"
#include "features/returns/providers/return_list_model.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

ReturnCardDelegate::ReturnCardDelegate(const ReturnListModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QSize ReturnCardDelegate::cellSize(const QWidget *widget) const
{
    // Rounded up so that a fractional card height still fits: 71.2 becomes 72, and the gap of 10
    // makes the cell 82.
    return {m_width, int(std::ceil(ReturnCard::height(ReturnCard::Look::of(widget)))) + gap};
}

QSize ReturnCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return cellSize(option.widget);
}

QRectF ReturnCardDelegate::cardRect(const QRect &cell) const
{
    // Half the gap goes at each end, so a cell 82 high holds a card of 72 starting 5 below its
    // top.
    const qreal half = gap / 2.0;
    return QRectF(cell).adjusted(0, half, 0, -half);
}

std::optional<ReturnCard> ReturnCardDelegate::cardFor(const QModelIndex &index, const QRect &cell,
                                                      const QWidget *widget) const
{
    // An invalid index or a row without a record gives no card, and paint() then leaves the frame
    // empty.
    const ReturnRecord *record = index.isValid() ? m_model.recordAt(index.row()) : nullptr;
    if (!record)
        return std::nullopt;
    return ReturnCard(cardRect(cell), *record, m_model.contactNameAt(index.row()), ReturnCard::Look::of(widget));
}

void ReturnCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const QRectF card = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    // A stroke is centred on its path, so the half-pixel inset keeps a pen of up to one pixel
    // inside the card's rectangle.
    frame.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder, AppRadius::cardBorder);
    painter->fillPath(frame, theme.mode.card);
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    painter->setPen(QPen(hovered ? AppColors::withOpacity(theme.colorScheme.primary, 0.5) : theme.mode.border,
                         AppStroke::hairline));
    painter->drawPath(frame);
    // Restored before the content is drawn, so the card does not inherit the frame's pen or render
    // hint.
    painter->restore();
    if (const std::optional<ReturnCard> drawn = cardFor(index, option.rect, option.widget))
        drawn->paint(*painter);
}
